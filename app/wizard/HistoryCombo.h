#pragma once

#include <QComboBox>
#include <QString>

// An editable combo box that remembers its last entries in the application's settings and
// completes what the user types from them. Newest entry first, at most ten, no two equal
// without regard to case; the list is never sorted.
class CHistoryCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 10;

    explicit CHistoryCombo(QWidget* parent = nullptr);

    // Fills the list from the settings group `section`, values `keyPrefix`0, 1, ..., and shows
    // the text last saved under `keyPrefix` ("Last" when the prefix is empty); returns that
    // text. An empty section changes nothing.
    QString LoadHistory(const QString& section, const QString& keyPrefix);
    // Puts the shown text into the list and writes the list and the shown text back.
    void SaveHistory();
    // Puts the shown text, when there is one, at the top of the list.
    void StoreValue();
    // Puts the trimmed text at the top, drops an older entry equal to it without regard to case
    // and the entries past the tenth, and selects it; returns its index, 0.
    int AddString(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& text);
    QString EntryKey(int index) const;
    QString CurrentItemKey() const;

    QString m_strSection;
    QString m_strKeyPrefix;
    // Cleared for Delete and Backspace, so that deleting is not undone by completion.
    bool m_bCompleteThisKey = true;
};
