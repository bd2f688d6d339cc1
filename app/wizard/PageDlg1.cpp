#include "PageDlg1.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

// The label of a radio button: the label in bold, directly followed by its description.
void SetRichLabel(QLabel& richLabel, const QString& label, const QString& description) {
    richLabel.setTextFormat(Qt::RichText);
    richLabel.setText(
        QStringLiteral("<b>%1</b>%2").arg(label.toHtmlEscaped(), description.toHtmlEscaped()));
}

bool IsLabelClick(const QEvent& event) {
    if (event.type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<const QMouseEvent&>(event).button();
        return button == Qt::LeftButton || button == Qt::RightButton;
    }
    if (event.type() == QEvent::MouseButtonDblClick) {
        const auto button = static_cast<const QMouseEvent&>(event).button();
        return button == Qt::LeftButton || button == Qt::MiddleButton;
    }
    return false;
}

}  // namespace

CPageDlg1::CPageDlg1(int dataFilePageId, int sqlLoginPageId, QWidget* parent)
    : CWizardPage(
          QStringLiteral("Select the Database Source"),
          QStringLiteral("Please Select source type of SharePoint database and press Next button"),
          560, parent),
      m_nDataFilePageId(dataFilePageId),
      m_nSqlLoginPageId(sqlLoginPageId) {
    auto* group = new QGroupBox(QStringLiteral("Source Selection"), this);
    Content().addWidget(group);

    // Only the buttons show; their labels are the rich labels beside them.
    m_pDataFileOption = new QRadioButton(group);
    m_pDataFileOption->setObjectName(QStringLiteral("dataFileOption"));
    m_pDataFileOption->setAccessibleName(
        QStringLiteral("Raw File ( Select .MDF database from the disk location )"));
    m_pLiveSqlOption = new QRadioButton(group);
    m_pLiveSqlOption->setObjectName(QStringLiteral("liveSqlOption"));
    m_pLiveSqlOption->setAccessibleName(QStringLiteral(
        "Live SQL Instance ( Select a Live SQL Instance from the configured MS SQL Server)"));
    m_pDataFileOption->setChecked(true);

    m_pDataFileLabel = new QLabel(group);
    m_pDataFileLabel->setObjectName(QStringLiteral("dataFileLabel"));
    SetRichLabel(*m_pDataFileLabel, QStringLiteral("Raw File"),
                 QStringLiteral(" ( Select .MDF database from the disk location )"));
    m_pLiveSqlLabel = new QLabel(group);
    m_pLiveSqlLabel->setObjectName(QStringLiteral("liveSqlLabel"));
    SetRichLabel(
        *m_pLiveSqlLabel, QStringLiteral("Live SQL Instance"),
        QStringLiteral(" ( Select a Live SQL Instance from the configured MS SQL Server)"));
    m_pDataFileLabel->installEventFilter(this);
    m_pLiveSqlLabel->installEventFilter(this);

    // The two choices stand indented in the group, each button beside its label.
    auto* choices = new QGridLayout(group);
    choices->setColumnMinimumWidth(0, Indent());
    choices->setVerticalSpacing(fontMetrics().height());
    choices->addWidget(m_pDataFileOption, 0, 1);
    choices->addWidget(m_pDataFileLabel, 0, 2);
    choices->addWidget(m_pLiveSqlOption, 1, 1);
    choices->addWidget(m_pLiveSqlLabel, 1, 2);
    choices->setColumnStretch(2, 1);
}

int CPageDlg1::nextId() const {
    return m_pLiveSqlOption->isChecked() ? m_nSqlLoginPageId : m_nDataFilePageId;
}

bool CPageDlg1::validatePage() {
    if (m_pDataFileOption->isChecked()) m_nSourceKind = kDataFile;
    if (m_pLiveSqlOption->isChecked()) m_nSourceKind = kLiveSqlInstance;
    return true;
}

bool CPageDlg1::eventFilter(QObject* watched, QEvent* event) {
    QRadioButton* option = watched == m_pDataFileLabel  ? m_pDataFileOption
                           : watched == m_pLiveSqlLabel ? m_pLiveSqlOption
                                                        : nullptr;
    if (option && IsLabelClick(*event)) {
        option->setFocus();
        option->setChecked(true);  // the buttons are exclusive: the other one clears
        return true;
    }
    return CWizardPage::eventFilter(watched, event);
}
