#pragma once

#include "KTBroadcastTableCellView.h"
#include "KTChatRules.h"
#include "shell/KTBaseViewController.h"
#include "timetable/models/KTLessonModel.h"

#include <ZegoExpressEngine/ZegoExpressEngine.h>

#include <QList>
#include <QPointer>
#include <memory>

#include "shell/KTButton.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

class QKeyEvent;

// Watching the live stream of a running lesson that is not interactive: the lesson's room of
// the live-streaming engine (room and stream named by the lesson's id), its stream in the video
// area, and beside it the room's chat and member list under a scrolling notice line. Students
// on the lesson's spectator list only watch: no message input, and they are neither listed
// nor counted, here or on the others' screens. The back button pops the screen; leaving the
// room and shutting the engine down follow on the next turn of the event loop, whatever took
// the screen away (Back, its window replaced, the client quitting).
class KTAudienceViewController : public KTBaseViewController, public ZegoEventHandler {
    Q_OBJECT
public:
    static constexpr const char *kReportPath = "/learn/api/v1/back/learningLesson/saveLessonObserver";
    // The screen for a lesson, ready to push.
    static KTBaseViewController *initWithModel(const std::shared_ptr<KTLessonModel> &lesson);
    // Whether the signed-in student only watches `lesson`.
    static bool isSpectator(const KTLessonModel &lesson, qint64 userId);

    ~KTAudienceViewController() override;

    std::shared_ptr<KTLessonModel> lessonModel() const { return m_lessonModel; }
    bool bOnlyWatch() const { return m_bOnlyWatch; }
    QString roomID() const { return QString::number(m_lessonModel ? m_lessonModel->id() : 0); }

    // Chat and members.
    const QList<KTBroadcastTableCellView *> &messageList() const { return m_messageList; }
    qint64 onlineCount() const { return m_members.count(); }
    QStringList allMemberList() const { return m_members.names(); }
    QStringList searchMemberList() const { return m_searchMemberList; }
    const KTRoomMembers &members() const { return m_members; }
    double IMWidthConstraint() const { return m_IMWidthConstraint; }

    // Views.
    KTButton *btnBack() const { return m_btnBack; }
    QWidget *viewMainVideoContainer() const { return m_viewMainVideoContainer; }
    KTRoundedButton *btnFullScreen() const { return m_btnFullScreen; }
    QWidget *viewTitleContainer() const { return m_viewTitleContainer; }
    QLabel *txtLessonName() const { return m_txtLessonName; }
    QWidget *viewVideo() const { return m_viewVideo; }
    QWidget *viewLoading() const { return m_viewLoading; }
    KTRoundedButton *btnChatRoom() const { return m_btnChatRoom; }
    KTRoundedButton *btnMember() const { return m_btnMember; }
    QWidget *viewIMChat() const { return m_viewIMChat; }
    QWidget *viewIMMember() const { return m_viewIMMember; }
    QWidget *viewNoticeContainer() const { return m_viewNoticeContainer; }
    QLabel *txtNotice() const { return m_txtNotice; }
    QLabel *txtNoticeMessage() const { return m_txtNoticeMessage; }
    KTFitImageView *viewBell() const { return m_viewBell; }
    QPropertyAnimation *keyFrame() const { return m_keyFrame; }
    KTButton *btnSendMsg() const { return m_btnSendMsg; }
    QLineEdit *txtMsg() const { return m_txtMsg; }
    QLabel *txtLimit() const { return m_txtLimit; }
    QScrollArea *msgTableView() const { return m_msgTableView; }
    QListWidget *memberTableView() const { return m_memberTableView; }
    QLineEdit *searchField() const { return m_searchField; }
    bool isFullScreen() const { return m_fullScreen; }
    bool isKeyMonitorInstalled() const { return m_keyMonitor != nullptr; }

    // Actions.
    void backToListUI();
    void sendIMBroadcastMessage();
    // 1 the chat page, any other the member page.
    void switchIMView(int tag);
    void memberSearchFieldIsChanged();
    void enterFullScreen();
    // Every key-down of the application while the screen lives: Escape leaves full screen.
    void keyDown(QKeyEvent *event);

    // How far the notice text travels in each pass, for a strip, bell and tip text that wide.
    static double noticeDistance(double stripWidth, double bellWidth, double tipTextWidth)
    {
        return stripWidth - 7 - bellWidth - tipTextWidth;
    }

    // ZegoEventHandler
    void onRoomStateUpdate(ZegoRoomState state, int errorCode, const QVariantMap &extendedData,
                           const QString &roomID) override;
    void onRoomUserUpdate(ZegoUpdateType updateType, const QList<ZegoUser> &userList, const QString &roomID) override;
    void onPlayerRecvVideoFirstFrame(const QString &streamID) override;
    void onPlayerMediaEvent(ZegoPlayerMediaEvent event, const QString &streamID) override;
    void onIMRecvBroadcastMessage(const QList<ZegoBroadcastMessageInfo> &messageList, const QString &roomID) override;

protected:
    friend class KTBaseViewController;
    explicit KTAudienceViewController(const std::shared_ptr<KTLessonModel> &lesson);
    void layoutViews() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillLayout() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Every way out: the video leaves full screen and the leave task is queued.
    void tearDownScreen() override;
    bool holdsLiveMedia() const override { return true; }

private:
    // Layout (KTAudienceLayout.cpp).
    void layoutVideoArea(QWidget *content);
    void layoutPanel(QWidget *content);
    void layoutChatPage(QWidget *holder, QWidget *panel);
    void layoutMemberPage(QWidget *holder, QWidget *panel);
    void frameDidChange(QObject *view);
    void setMemberTitle();
    void setTabTitle(KTRoundedButton *button, const QString &title);
    void startNoticeLine();
    void addNoticeAnimation();
    void setFullScreen(bool on);

    void appendLine(const KTBroadcastModel &model);
    void reloadMemberTable();
    void controlTextDidChange();
    bool isSpectatorId(const QString &userId) const;
    // Stops the stream, leaves the room, shuts the engine down, removes the observers.
    void leave();

    std::shared_ptr<KTLessonModel> m_lessonModel;
    bool m_bOnlyWatch = false;
    bool m_leaving = false;
    bool m_left = false;
    bool m_fullScreen = false;

    QPointer<KTButton> m_btnBack;
    QPointer<QWidget> m_videoFrame;
    QPointer<QWidget> m_viewMainVideoContainer;
    QPointer<KTRoundedButton> m_btnFullScreen;
    QPointer<QWidget> m_viewTitleContainer;
    QPointer<QLabel> m_txtLessonName;
    QPointer<QWidget> m_viewVideo;
    QPointer<QWidget> m_viewLoading;
    QPointer<KTRoundedView> m_viewIM;
    QPointer<KTRoundedButton> m_btnChatRoom;
    QPointer<KTRoundedButton> m_btnMember;
    QPointer<QWidget> m_viewIMSwitchContainer;
    QPointer<QWidget> m_viewIMChat;
    QPointer<QWidget> m_viewIMMember;
    QPointer<KTRoundedView> m_viewNoticeContainer;
    QPointer<QLabel> m_txtNotice;
    QPointer<QLabel> m_txtNoticeMessage;
    QPointer<KTFitImageView> m_viewBell;
    QPointer<QPropertyAnimation> m_keyFrame;
    QPointer<KTButton> m_btnSendMsg;
    QPointer<QLineEdit> m_txtMsg;
    QPointer<QLabel> m_txtLimit;
    QPointer<QScrollArea> m_msgTableView;
    QPointer<QWidget> m_msgRows;
    QPointer<QVBoxLayout> m_msgRowsLayout;
    QPointer<QListWidget> m_memberTableView;
    QPointer<QLineEdit> m_searchField;
    QObject *m_keyMonitor = nullptr;

    QList<KTBroadcastTableCellView *> m_messageList;
    KTRoomMembers m_members;
    QStringList m_searchMemberList;
    double m_IMWidthConstraint = 0;
};
