#pragma once

#include <QString>
#include <QUrl>

class QMediaPlayer;
class QObject;

// The classroom's sound cues ("audio_cup.mp3" and the like) from the application's resources.
namespace KTSoundCue {

QUrl urlOf(const QString &name);
// A new player of its own for the cue, already started; deleting it stops the sound.
QMediaPlayer *play(const QString &name, QObject *parent);

} // namespace KTSoundCue
