#pragma once

#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

class KTButton;
class QAudioOutput;
class QMediaPlayer;
#include <QPushButton>

// A small bar that plays one sound clip of an answer (a recording, a picked mp3 file or the
// audio of a saved answer): play and stop buttons and a level display whose bars stand still
// while idle and move while the clip plays. One clip plays at a time: starting one stops any
// other, and a player that goes away stops its clip.
class KTQAudioPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit KTQAudioPlayerView(const QUrl &url, QWidget *parent = nullptr);
    ~KTQAudioPlayerView() override;

    QUrl url() const { return m_url; }
    bool bPlay() const { return m_bPlay; }
    KTButton *btnPlay() const { return m_btnPlay; }
    KTButton *btnStop() const { return m_btnStop; }
    QWidget *replicatorView() const { return m_replicatorView; }
    QMediaPlayer *audioPlayer() const { return m_audioPlayer; }

    QPushButton *btnDelete() const { return m_btnDelete; }
    void setBtnDelete(QPushButton *button) { m_btnDelete = button; }

    // Starts the clip from its beginning, or stops it when it plays.
    void playAudio();
    void stopAudio();

    // The player whose clip plays now, if any.
    static KTQAudioPlayerView *playing();

signals:
    void playingChanged(bool playing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setPlaying(bool playing);
    void paintLevels(QWidget *view);

    QUrl m_url;
    bool m_bPlay = false;
    KTButton *m_btnPlay = nullptr;
    KTButton *m_btnStop = nullptr;
    QWidget *m_replicatorView = nullptr;
    QPointer<QPushButton> m_btnDelete;
    QMediaPlayer *m_audioPlayer = nullptr;
    QAudioOutput *m_audioOutput = nullptr;
    QVariantAnimation m_levels;
};
