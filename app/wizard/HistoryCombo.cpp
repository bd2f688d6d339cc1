#include "HistoryCombo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>

namespace {

// Stale values past the entries are removed up to the first gap, but never beyond this number.
constexpr int kStaleValueLimit = 1000;

}  // namespace

CHistoryCombo::CHistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The combo completes inline itself; Qt's own completer would complete a second time.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CHistoryCombo::OnEditUpdate);
}

QString CHistoryCombo::LoadHistory(const QString& section, const QString& keyPrefix) {
    if (section.isEmpty()) return {};
    clear();
    m_strSection = section;
    m_strKeyPrefix = keyPrefix;

    QSettings settings;
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString entry = settings.value(EntryKey(i)).toString();
        if (entry.isEmpty()) break;
        addItem(entry);
    }
    setCurrentIndex(-1);
    const QString current = settings.value(m_strSection + '/' + CurrentItemKey()).toString();
    if (!current.isEmpty()) {
        const int index = findText(current, Qt::MatchFixedString);  // case-insensitive
        if (index >= 0)
            setCurrentIndex(index);
        else
            setEditText(current);
    }
    return current;
}

void CHistoryCombo::SaveHistory() {
    if (m_strSection.isEmpty()) return;
    StoreValue();
    QSettings settings;
    const int entries = count();
    for (int i = 0; i < entries; ++i)
        settings.setValue(EntryKey(i), itemText(i));
    for (int k = entries; k < kStaleValueLimit; ++k) {
        if (settings.value(EntryKey(k)).toString().isEmpty()) break;
        settings.remove(EntryKey(k));
    }
    settings.setValue(m_strSection + '/' + CurrentItemKey(), currentText());
}

void CHistoryCombo::StoreValue() {
    const QString text = currentText();
    if (!text.isEmpty()) AddString(text);
}

int CHistoryCombo::AddString(const QString& text) {
    const QString entry = text.trimmed();
    insertItem(0, entry);
    for (int i = 1; i < count(); ++i) {
        if (itemText(i).compare(entry, Qt::CaseInsensitive) == 0) {
            removeItem(i);
            break;
        }
    }
    while (count() > kMaxEntries)
        removeItem(kMaxEntries);
    setCurrentIndex(0);
    return 0;
}

bool CHistoryCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_bCompleteThisKey = key != Qt::Key_Delete && key != Qt::Key_Backspace;
    }
    return QComboBox::eventFilter(watched, event);
}

void CHistoryCombo::OnEditUpdate(const QString& text) {
    if (!m_bCompleteThisKey || text.isEmpty()) return;
    QLineEdit& edit = *lineEdit();
    const int typed = text.size();
    const int cursor = edit.cursorPosition();
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (!entry.startsWith(text, Qt::CaseInsensitive)) continue;
        setCurrentIndex(i);
        setEditText(entry);
        // Typing inside the text keeps the caret there; typing at the end highlights the
        // completed remainder, so that the next key replaces it.
        if (cursor < typed)
            edit.setCursorPosition(cursor);
        else
            edit.setSelection(typed, entry.size() - typed);
        return;
    }
}

QString CHistoryCombo::EntryKey(int index) const {
    return m_strSection + '/' + m_strKeyPrefix + QString::number(index);
}

QString CHistoryCombo::CurrentItemKey() const {
    return m_strKeyPrefix.isEmpty() ? QStringLiteral("Last") : m_strKeyPrefix;
}
