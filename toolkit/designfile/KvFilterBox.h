#pragma once

#include <QFrame>
#include <QString>

class QLineEdit;
class QToolButton;

namespace orvia::config_toolkit {

// A search field with a clear button at its right end, drawn as one field. It only edits and reports the filter
// text; the owner of the filtered list decides what to show, usually with matches().
class KvFilterBox : public QFrame
{
    Q_OBJECT

public:
    explicit KvFilterBox(QWidget *parent = nullptr);
    ~KvFilterBox() override;

    QString filterText() const;
    void setFilterText(const QString &filterText);
    bool isEmpty() const;
    // True when the filter is empty or occurs anywhere in the text, ignoring letter case.
    bool matches(const QString &text) const;

public slots:
    void clearFilter();

signals:
    void filterTextChanged(QString filterText);

private:
    QLineEdit *m_lineEdit;
    QToolButton *m_clearButton;
};

} // namespace orvia::config_toolkit
