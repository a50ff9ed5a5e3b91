#pragma once

#include "KTUpdateDownload.h"
#include "shell/KTBaseViewController.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

class QLabel;
class KTRoundedView;
class KTRoundedButton;
class KTUpdateProgressIndicator;

// The update download's card, shared by the launch window's screen and the personal
// centre's sheet: the application icon over a yellow band with the progress bar, the
// "DOWNLOADING" line with its percentage, Cancel, and after a failure the error text and
// the retry button. The first attempt starts 0.5 s after the card is built. A downloaded
// package is opened with its default handler only after it passed the signature check
// (otherwise the card shows the failed state), and the client quits only once a program has
// taken it (KTWorkspace::handOverFile); otherwise the card tells where the package was saved.
class KTUpdateDownloadBaseViewController : public KTBaseViewController {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 360;
    static constexpr int kCardHeight = 306;
    static constexpr int kStartDelayMs = 500;

    // Opening: the verified package is being handed to its program. NotOpened: it is in the
    // Downloads folder, but no program took it.
    enum class State { Waiting, Downloading, Failed, Opening, Finished, NotOpened, Cancelled };

    QUrl url() const { return m_url; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    State state() const { return m_state; }

    QWidget *containerView();
    QWidget *topView();
    QWidget *bottomView();
    QWidget *lineLongView();
    QWidget *lineShortView();
    QLabel *logoView();
    KTRoundedButton *btnCancel();
    QWidget *indicatorView();
    KTUpdateProgressIndicator *progressIndicator();
    QLabel *txtValue();
    QLabel *txtErr();
    KTRoundedButton *btnReDownload();
    // The current attempt; null before the first one and after Cancel.
    KTUpdateDownload *downloadTask() const { return m_downloadTask; }

    // One download attempt.
    void downloadVersion();
    // Cancel: withdraws a start still pending, stops the attempt, then the host's reaction.
    void cancelUpdate();
    // Retry after a failure.
    void reDownload();

    // "%@（%.0f%%）" of "DOWNLOADING" and the percentage.
    static QString progressText(double percent);

protected:
    KTUpdateDownloadBaseViewController(const QUrl &url, int type);
    ~KTUpdateDownloadBaseViewController() override;

    virtual bool isSheet() const = 0;
    // What Cancel does beyond stopping the download.
    virtual void didCancel() = 0;

    void layoutViews() override;
    void viewDidAppear() override;

private:
    void applyProgress(double percent);
    void showFailedState(KTUpdateDownload::Failure failure);
    void finishWithPackage(const QString &path);
    void packageHandedOver(const QString &path, bool handedOver);
    void placeCancel(bool centred);

    QUrl m_url;
    int m_type = 0;
    State m_state = State::Waiting;
    QTimer m_startTimer;

    QPointer<KTRoundedView> m_containerView;
    QPointer<KTRoundedView> m_topView;
    QPointer<KTRoundedView> m_bottomView;
    QPointer<KTRoundedView> m_lineLongView;
    QPointer<KTRoundedView> m_lineShortView;
    QPointer<QLabel> m_logoView;
    QPointer<KTRoundedButton> m_btnCancel;
    QPointer<KTRoundedView> m_indicatorView;
    QPointer<KTUpdateProgressIndicator> m_progressIndicator;
    QPointer<QLabel> m_txtValue;
    QPointer<QLabel> m_txtErr;
    QPointer<KTRoundedButton> m_btnReDownload;
    QPointer<KTRoundedButton> m_clickCatcher;
    QPointer<KTUpdateDownload> m_downloadTask;
};
