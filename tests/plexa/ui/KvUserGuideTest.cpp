#include "plexa/model/KvConfiguration.h"
#include "plexa/ui/KvMainWindow.h"
#include "tests/common/KvTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

using MenuRows = QStringList; // "command | shortcut", in menu order

QString withoutMarkup(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).simplified();
}

// The guide's command tables: each follows a heading "<name> menu" and holds one row per command, its first two
// cells the command and its shortcut.
std::map<QString, MenuRows> guideMenus(const QString &html)
{
    std::map<QString, MenuRows> menus;
    static const QRegularExpression table(
        QStringLiteral("<h3>(\\w+) menu</h3>\\s*<table class=\"menu-actions\"[^>]*>(.*?)</table>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (auto tables = table.globalMatch(html); tables.hasNext();) {
        const QRegularExpressionMatch match = tables.next();
        MenuRows &rows = menus[match.captured(1)];
        for (auto cells = row.globalMatch(match.captured(2)); cells.hasNext();) {
            const QRegularExpressionMatch cell = cells.next();
            rows << withoutMarkup(cell.captured(1)) + QStringLiteral(" | ") + withoutMarkup(cell.captured(2));
        }
    }
    return menus;
}

std::map<QString, MenuRows> windowMenus(const QMainWindow &window)
{
    std::map<QString, MenuRows> menus;
    for (const QAction *menuAction : window.menuBar()->actions()) {
        if (!menuAction->menu())
            continue;
        MenuRows &rows = menus[QString(menuAction->text()).remove(QLatin1Char('&'))];
        for (const QAction *action : menuAction->menu()->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            rows << QString(action->text()).remove(QLatin1Char('&')) + QStringLiteral(" | ")
                    + action->shortcut().toString(QKeySequence::PortableText);
        }
    }
    return menus;
}

// One line per menu, readable in a failure: "File: Open... | Ctrl+O; Save | Ctrl+S; ...".
std::string describe(const std::map<QString, MenuRows> &menus)
{
    QStringList lines;
    for (const auto &[menu, rows] : menus)
        lines << menu + QStringLiteral(": ") + rows.join(QStringLiteral("; "));
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The guide is what Help > View Help shows: its menu tables list the window's commands, no more and no fewer,
// with the shortcuts that work.
TEST(UserGuide, MenuTablesListTheWindowsCommandsWithTheirShortcuts)
{
    const QString html
        = QString::fromUtf8(test::readFile(QStringLiteral(KV_SOURCE_DIR "/docs/user-guide.html")));
    ASSERT_FALSE(html.isEmpty());

    plexa::KvConfiguration configuration(2, 0);
    plexa::tool::KvMainWindow window(&configuration);
    const std::map<QString, MenuRows> expected = windowMenus(window);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(describe(guideMenus(html)), describe(expected));
}
