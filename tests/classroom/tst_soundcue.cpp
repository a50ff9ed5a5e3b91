/*
 * Plays each sound cue through KTSoundCue::play and checks four things: the resource under
 * :/sounds/ begins like an mp3, the player belongs to the given owner, its source is urlOf(name),
 * and it ends within 15 s with no error.
 */
#include "HvTest.h"
#include "classroom/KTSoundCue.h"

#include <QFile>
#include <QMediaPlayer>

class TestSoundCue : public QObject {
    Q_OBJECT
private slots:
    // Each cue is an mp3 among the resources that the media backend plays to its end.
    void cuePlays_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"audio_cup.mp3", "audio_clock.mp3", "audio_right.mp3", "audio_wrong.mp3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void cuePlays()
    {
        QFETCH(QString, name);
        QFile file(QStringLiteral(":/sounds/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(3);
        // An mp3 starts either with an ID3 tag or with a frame header whose first eleven bits are
        // set: byte 0xFF, then the top three bits of the next byte.
        QVERIFY2(head == "ID3" || (uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0), "not mp3");

        QObject owner;
        QMediaPlayer *player = KTSoundCue::play(name, &owner);
        QCOMPARE(player->parent(), &owner);
        QCOMPARE(player->source(), KTSoundCue::urlOf(name));
        QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::EndOfMedia, 15000);
        QCOMPARE(player->error(), QMediaPlayer::NoError);
        QVERIFY(player->duration() > 0);
    }
};

HV_TEST_MAIN(TestSoundCue)
#include "tst_soundcue.moc"
