#pragma once

#include "shell/KTVideoModel.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Where the classroom's videos go, without any view: the teacher marking of a roster, and for
// each stream report the records of the main view and the teacher tile, whether the speaker
// column is up, and the participant strip's tiles. The classroom screen keeps one and carries
// each report's changes over to its views, so the rules are tested here as plain data.
//
// Views keep the record shown before when given none; the records held here follow the same
// rule, so a swap or a later report reads what the views show.
class KTVideoArrangement {
public:
    // Requested video sizes.
    static constexpr int TeacherWidth = 1280;
    static constexpr int TeacherHeight = 720;
    static constexpr int OtherWidth = 640;
    static constexpr int OtherHeight = 360;

    // The lesson's call number is tried first, then the teacher's call number. A record without a
    // call number never passes, nor does any record while the lesson has neither number.
    static bool passesTeacherTest(const QString &callNumber, const QString &lessonCallNumber,
                                  const QString &teacherCallNumber);

    void setLessonCallNumbers(const QString &callNumber, const QString &teacherCallNumber);
    QString lessonCallNumber() const { return m_callNumber; }
    QString teacherCallNumber() const { return m_teacherCallNumber; }

    // Marks the teacher (1280x720) and every other record with a call number (640x360), in place.
    void markTeacher(const QList<KTVideoModelPtr> &roster) const;

    struct Streams {
        KTVideoModelPtr content;
        KTVideoModelPtr teacher;
        QList<KTVideoModelPtr> others; // in report order
    };
    // When several streams qualify, the last wins; one stream can be content and teacher.
    Streams classify(const QList<KTVideoModelPtr> &streams) const;

    // What one stream report changed, in the order the views must follow.
    struct Report {
        bool columnPutUp = false;
        bool columnTakenDown = false;
        bool teacherTileGiven = false;
        KTVideoModelPtr teacherTileGivenModel; // may be none: the tile shows its loading picture
        KTVideoModelPtr mainGivenModel;        // likewise for the main view
        // Participant ids of the tiles that left, in strip order.
        QList<qint64> departed;
        // The tiles that came, each with the index it took when it was inserted, in order.
        QList<std::pair<qsizetype, KTVideoModelPtr>> inserted;
    };
    Report streamsChanged(const QList<KTVideoModelPtr> &streams);

    // The teacher tile was clicked: its record and the main view's change places, the main
    // view's record first taking the teacher tile's microphone flag. False when either view has
    // never had a record (only the flag changes then).
    bool swap();
    // The first tile leaves the strip (after a slide); nothing with an empty strip.
    void dropFirstTile();

    bool speakerColumnShown() const { return m_columnShown; }
    bool bLeave() const { return m_bLeave; }
    KTVideoModelPtr teacherTileModel() const { return m_teacherTileModel; }
    KTVideoModelPtr mainModel() const { return m_mainModel; }
    // The strip's records from left to right (each the last one its tile was given).
    QList<KTVideoModelPtr> strip() const { return m_strip; }

    // Width of the strip's content as a multiple of the scroll view's width.
    static double stripContentWidthFactor(qsizetype tiles);
    // The scroll button is usable from this many tiles on.
    static constexpr qsizetype ScrollFromTiles = 5;

    // Cups shown for the player `playerId`: room members link player ids to accounts, the cup
    // list counts per account. The own tile takes each matching member's first entry, a strip
    // tile every matching entry; the last one found counts. None when nothing matches.
    struct Member {
        qint64 userId = 0;
        qint64 playerId = 0;
    };
    struct Cups {
        qint64 userId = 0;
        qint64 count = 0;
    };
    static std::optional<qint64> ownCupCount(qint64 playerId, const QList<Member> &members,
                                             const QList<Cups> &cups);
    static std::optional<qint64> stripCupCount(qint64 playerId, const QList<Member> &members,
                                               const QList<Cups> &cups);

    // The on-stage list turned into player ids: an entry holding a player id gives it, an
    // entry holding an account id gives the player id of every member with that account.
    struct StageEntry {
        bool isPlayerId = false;
        qint64 playerId = 0;
        bool operator==(const StageEntry &) const = default;
    };
    static QList<qint64> playerIdsOnStage(const QList<StageEntry> &entries, const QList<Member> &members);
    // The last of those ids, 0 with none.
    static qint64 upPlatformPlayerId(const QList<StageEntry> &entries, const QList<Member> &members);

private:
    QString m_callNumber;
    QString m_teacherCallNumber;
    bool m_columnShown = false;
    bool m_bLeave = false;
    KTVideoModelPtr m_teacherTileModel;
    KTVideoModelPtr m_mainModel;
    QList<KTVideoModelPtr> m_strip;
};
