#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvia::test {

// What the example part's analog buses join once the generated routing code has run, as the hardware switches:
// the pad switches of bus A and bus B (one bit per pad in HSIOM_AMUXA_CTL and HSIOM_AMUXB_CTL), the halves of the
// bridge between the two segments of each bus (both masks of a bus in HSIOM_AMUX_SPLIT_CTL0), the Zedo channel's
// sense input, which each select field of ZEDO_SENSE_SEL0 (bit 0, and bit 1 where a library writes the sense
// terminal's second bit in a field of its own) joins to segment 0 of bus A (0) or of bus B (1), and the shield
// driver, which bit 0 of ZEDO_SW_SHIELD joins to segment 0 of bus B. Pads 0 to 15 are on segment 0, pads 16 to 23
// on segment 1. Names in the written values are read from the device header's defines, as the compiler would.
class KvAmuxBusModel
{
public:
    KvAmuxBusModel(const QString &routingSource, const QString &deviceHeader)
    {
        readDefines(deviceHeader);
        const QSet<QString> split = valuesOf(routingSource, QStringLiteral("HSIOM_AMUX_SPLIT_CTL0"));
        if (split.contains(QStringLiteral("0x01")) && split.contains(QStringLiteral("0x02")))
            join(QStringLiteral("A0"), QStringLiteral("A1"));
        if (split.contains(QStringLiteral("0x10")) && split.contains(QStringLiteral("0x20")))
            join(QStringLiteral("B0"), QStringLiteral("B1"));
        for (const QChar bus : { QLatin1Char('A'), QLatin1Char('B') }) {
            for (const QString &value : valuesOf(routingSource, QStringLiteral("HSIOM_AMUX%1_CTL").arg(bus))) {
                const int pad = QString(value).remove(QStringLiteral("(1u << ")).remove(QLatin1Char(')')).toInt();
                m_closedPads.insert(pad);
                m_closedPadsOn[bus].insert(pad);
                join(padNode(pad), bus + QString::number(pad < 16 ? 0 : 1));
            }
        }
        // Each select field holds the last value written into it; an unwritten field joins the input to nothing.
        const QRegularExpression select(
            QStringLiteral("\tZEDO_SENSE_SEL0 = \\(ZEDO_SENSE_SEL0 & ~(0x1u|0x2u)\\) \\| \\((\\w+) << ([01])\\);"));
        QMap<int, QChar> busOfBit;
        for (auto match = select.globalMatch(routingSource); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const QString value = found.captured(2);
            m_selectWrites << value;
            const long long chosen = number(value);
            busOfBit[found.captured(3).toInt()] = chosen < 0 ? QLatin1Char('?')
                : (chosen & 1)                               ? QLatin1Char('B')
                                                             : QLatin1Char('A');
        }
        for (const QChar bus : busOfBit) {
            if (bus == QLatin1Char('A') || bus == QLatin1Char('B'))
                join(QStringLiteral("sense"), bus + QStringLiteral("0"));
            m_sensedBus = m_sensedBus.isNull() || m_sensedBus == bus ? bus : QLatin1Char('?');
        }
        for (const QString &value : valuesOf(routingSource, QStringLiteral("ZEDO_SW_SHIELD"))) {
            m_shieldSwitchWritten = true;
            if (number(value) & 1)
                join(QStringLiteral("shield"), QStringLiteral("B0"));
        }
    }

    // Whether the pad is joined to the channel's sense input.
    bool sensed(int pad) { return root(padNode(pad)) == root(QStringLiteral("sense")); }
    // Whether the pad is joined to the shield driver.
    bool shielded(int pad) { return root(padNode(pad)) == root(QStringLiteral("shield")); }
    // 'A' or 'B': the bus the select fields name; '?' for a value the header does not define or fields that name both
    // buses, null when none is written.
    QChar sensedBus() const { return m_sensedBus; }
    // The values written into the select, in the order written.
    const QStringList &selectWrites() const { return m_selectWrites; }
    bool shieldSwitchWritten() const { return m_shieldSwitchWritten; }
    const QSet<int> &closedPads() const { return m_closedPads; }
    // What is wrong with the electrodes on the buses: a row's pad not joined to the sense input, or not over the bus
    // the select names; a row's pad closed onto the other bus, where it would join the buses as a bridge for other
    // rows; the shield's pad joined to the sense input, or not to the shield driver. Empty when nothing is; the
    // shield pad is -1 where there is none.
    QString electrodeProblem(const QList<int> &rowPads, int shieldPad = -1)
    {
        if (m_sensedBus != QLatin1Char('A') && m_sensedBus != QLatin1Char('B'))
            return QStringLiteral("the select names no bus");
        const QChar other = m_sensedBus == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        for (const int pad : rowPads) {
            if (!sensed(pad) || !m_closedPadsOn.value(m_sensedBus).contains(pad))
                return QStringLiteral("pad %1 is not sensed over bus %2").arg(pad).arg(m_sensedBus);
            if (m_closedPadsOn.value(other).contains(pad))
                return QStringLiteral("pad %1 is closed onto bus %2 too").arg(pad).arg(other);
        }
        if (shieldPad >= 0 && sensed(shieldPad))
            return QStringLiteral("the shield's pad %1 is joined to the sense input").arg(shieldPad);
        if (shieldPad >= 0 && !shielded(shieldPad))
            return QStringLiteral("the shield's pad %1 is not joined to the shield driver").arg(shieldPad);
        return QString();
    }

private:
    static QString padNode(int pad) { return QStringLiteral("pad%1").arg(pad); }

    void readDefines(const QString &header)
    {
        const QRegularExpression define(QStringLiteral("#define (\\w+) \\(?(0x[0-9A-Fa-f]+|[0-9]+)[uUlL]*\\)?\\n"));
        for (auto match = define.globalMatch(header); match.hasNext();) {
            const auto found = match.next();
            m_defines.insert(found.captured(1), found.captured(2).toLongLong(nullptr, 0));
        }
    }
    long long number(const QString &value) const
    {
        bool isNumber = false;
        const long long parsed
            = QString(value).remove(QRegularExpression(QStringLiteral("[uUlL]+$"))).toLongLong(&isNumber, 0);
        return isNumber ? parsed : m_defines.value(value, -1);
    }

    // The values OR-ed into a register by its assignment in the source.
    static QSet<QString> valuesOf(const QString &source, const QString &registerName)
    {
        const QRegularExpression statement(QStringLiteral("\t%1 = ([^;]*);").arg(registerName));
        QSet<QString> values;
        for (const QString &value : statement.match(source).captured(1).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            values.insert(value.trimmed());
        return values;
    }

    QString root(const QString &node) const
    {
        QString at = node;
        while (m_parent.contains(at))
            at = m_parent.value(at);
        return at;
    }
    void join(const QString &a, const QString &b)
    {
        const QString ra = root(a);
        const QString rb = root(b);
        if (ra != rb)
            m_parent.insert(ra, rb);
    }

    QHash<QString, long long> m_defines;
    QHash<QString, QString> m_parent;
    QSet<int> m_closedPads;
    QHash<QChar, QSet<int>> m_closedPadsOn;
    QStringList m_selectWrites;
    QChar m_sensedBus;
    bool m_shieldSwitchWritten = false;
};

} // namespace orvia::test
