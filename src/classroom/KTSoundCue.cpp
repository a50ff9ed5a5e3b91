/*
 * Turns a cue name into a resource URL and starts a new player for that cue.
 */
#include "KTSoundCue.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace KTSoundCue {

QUrl urlOf(const QString &name)
{
    // The name is appended as given, so "audio_cup.mp3" gives qrc:/sounds/audio_cup.mp3.
    return QUrl(QStringLiteral("qrc:/sounds/") + name);
}

QMediaPlayer *play(const QString &name, QObject *parent)
{
    auto *player = new QMediaPlayer(parent);
    player->setAudioOutput(new QAudioOutput(player));
    player->setSource(urlOf(name));
    player->play();
    return player;
}

} // namespace KTSoundCue
