/*
 * Implements the view-free chat rules. Messages are cut and counted against the 45-unit limit,
 * wrapped lines are counted, and names are filtered by a search word. KTRoomMembers keeps members
 * in a list of id and name pairs, and every operation is a linear scan by user id.
 */
#include "KTChatRules.h"

#include <cmath>

namespace KTChatRules {

QString limitMessage(const QString &text)
{
    if (text.size() <= kMessageLimit)
        return text;
    qsizetype cut = kMessageLimit;
    // Text is longer than the limit here, so index `cut` exists. If units 44 and 45 form one
    // surrogate pair, the cut moves to 44 and the pair is dropped whole.
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString counterText(const QString &text)
{
    return QStringLiteral("%1/%2").arg(text.size()).arg(kMessageLimit);
}

int lineCount(double textWidth, double wrapWidth)
{
    // Written as a negation so that a NaN width also gives one line.
    if (!(wrapWidth > 0))
        return 1;
    const int whole = int(std::floor(textWidth / wrapWidth));
    const float remainder = std::fmod(float(textWidth), float(wrapWidth));
    // Example: 278 wide at 139 gives whole 2 and remainder 0, so 2 lines. 280 gives 3. An empty
    // text (0 wide) gives max(1, 0) = 1.
    return std::max(1, remainder != 0.0f ? whole + 1 : whole);
}

QStringList createListWithSearchWord(const QString &word, const QStringList &list)
{
    if (word.isEmpty())
        return list;
    QStringList found;
    for (const QString &name : list)
        if (name.contains(word, Qt::CaseSensitive))
            found << name;
    return found;
}

} // namespace KTChatRules

bool KTRoomMembers::add(const QString &userId, const QString &userName)
{
    for (KTRoomMember &m : m_members) {
        // A known id only has its name refreshed, so an id never appears twice.
        if (m.userId == userId) {
            m.userName = userName;
            return false;
        }
    }
    m_members.append({userId, userName});
    return true;
}

bool KTRoomMembers::remove(const QString &userId)
{
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).userId == userId) {
            // Only the first match is removed. That is the only one, because add keeps ids unique.
            m_members.removeAt(i);
            return true;
        }
    }
    return false;
}

bool KTRoomMembers::contains(const QString &userId) const
{
    for (const KTRoomMember &m : m_members)
        if (m.userId == userId)
            return true;
    return false;
}

QStringList KTRoomMembers::names() const
{
    QStringList out;
    for (const KTRoomMember &m : m_members)
        out << m.userName;
    return out;
}
