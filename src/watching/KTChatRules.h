#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// The rules of the audience screen's chat and member list that need no view.
namespace KTChatRules {

// The message field holds at most this many UTF-16 code units.
inline constexpr int kMessageLimit = 45;

// `text` cut to the message limit. A character of two code units that would be split by the cut
// is left out whole, so the field never ends in half a character.
QString limitMessage(const QString &text);
// The counter under the field: "n/45".
QString counterText(const QString &text);

// Lines a chat row needs for a text `textWidth` wide wrapped at `wrapWidth`: the whole lines,
// one more for a remainder (compared in single precision). A table with no width yet
// (`wrapWidth` 0 or less) gives one line.
int lineCount(double textWidth, double wrapWidth);
// The wrap width of a chat line in a table `tableWidth` wide.
inline double wrapWidth(double tableWidth) { return tableWidth * 139 / 200; }

// For an empty word the list itself; else the names holding `word` as a case-sensitive
// substring, in the list's order.
QStringList createListWithSearchWord(const QString &word, const QStringList &list);

} // namespace KTChatRules

struct KTRoomMember {
    QString userId;
    QString userName;
};

// The members present in the room, in order of arrival, keyed by their user id: two members
// of one name are two entries, and a member leaving takes only their own entry away.
class KTRoomMembers {
public:
    // False (and only the name refreshed) when the id is already listed.
    bool add(const QString &userId, const QString &userName);
    // False when the id is not listed.
    bool remove(const QString &userId);
    bool contains(const QString &userId) const;
    int count() const { return int(m_members.size()); }
    const QList<KTRoomMember> &members() const { return m_members; }
    QStringList names() const;

private:
    QList<KTRoomMember> m_members;
};
