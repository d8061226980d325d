/*
 * Joins a line edit and a clear button in one frame. The line edit's text is the only filter
 * state: typing, setFilterText and the clear button all change it, and its textChanged signal is
 * forwarded as filterTextChanged, so listeners need no separate handling for each way.
 */
#include "toolkit/designfile/KvFilterBox.h"

#include "resources/KvResources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

namespace orvia::config_toolkit {

namespace {

const QIcon &clearIcon()
{
    // Built once on first use; the resources must be registered before the icon's path can be
    // found.
    static const QIcon icon = [] {
        initToolkitResources();
        return QIcon(QStringLiteral(":/images/clear"));
    }();
    return icon;
}

} // namespace

KvFilterBox::KvFilterBox(QWidget *parent)
    : QFrame(parent)
    , m_lineEdit(new QLineEdit)
    , m_clearButton(new QToolButton)
{
    m_lineEdit->setObjectName(QStringLiteral("TEST_FILTER"));
    m_lineEdit->setPlaceholderText(tr("Enter filter text..."));
    // The outer frame draws the border, so the field's own would be a second one inside it.
    m_lineEdit->setFrame(false);

    m_clearButton->setAutoRaise(true);
    m_clearButton->setIcon(clearIcon());
    m_clearButton->setToolTip(tr("Clear filter"));
    m_clearButton->setStatusTip(tr("Clear filter text."));
    m_clearButton->setObjectName(QStringLiteral("TEST_CLEAR_BUTTON"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_clearButton);

    // The frame takes the field's background, so that field and button read as one input.
    setFrameStyle(QFrame::StyledPanel);
    setBackgroundRole(m_lineEdit->backgroundRole());
    setAutoFillBackground(true);

    connect(m_lineEdit, &QLineEdit::textChanged, this, &KvFilterBox::filterTextChanged);
    connect(m_clearButton, &QToolButton::clicked, this, &KvFilterBox::clearFilter);
}

KvFilterBox::~KvFilterBox() = default;

QString KvFilterBox::filterText() const
{
    return m_lineEdit->text();
}

void KvFilterBox::setFilterText(const QString &filterText)
{
    // QLineEdit reports only a real change, so setting the same text again emits no signal.
    m_lineEdit->setText(filterText);
}

bool KvFilterBox::isEmpty() const
{
    return m_lineEdit->text().isEmpty();
}

bool KvFilterBox::matches(const QString &text) const
{
    // The filter "art" matches "UART0", for example, while "art1" does not.
    return isEmpty() || text.contains(m_lineEdit->text(), Qt::CaseInsensitive);
}

void KvFilterBox::clearFilter()
{
    m_lineEdit->setText(QString());
}

} // namespace orvia::config_toolkit

#include "moc_KvFilterBox.cpp"
