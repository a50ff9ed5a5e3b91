// Where the meeting's videos go: the teacher marked in the roster, each stream report carried
// over to the main view, the teacher tile, the participant strip and the own tile; the swap of
// teacher and content, the strip's slide, the cups on the tiles and the pause of rendering
// while the window is resized.
#include "KTMeetingViewController.h"

#include "classroom/views/KTParticipantVideoView.h"
#include "classroom/views/KTSpeakerVideoView.h"
#include "classroom/views/KTUpPlatformVideoView.h"
#include "classroom/views/KTVideoView.h"
#include "platform/KTDispatch.h"
#include "platform/KTEasing.h"
#include "platform/KTPlacement.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QVariantAnimation>

namespace {

// Name of the dynamic property holding a strip cell's extra horizontal offset in pixels, added to
// its slot position while it slides.
const char kSlideOffset[] = "stripSlideOffset";

qint64 participantIdOf(const KTVideoModelPtr &model)
{
    // Gives 0 when the model or its layout info is missing, so all such tiles match participant id
    // 0.
    return model && model->layoutInfo() ? model->layoutInfo()->participantId : 0;
}

qint64 remoteIdOf(const KTVideoModelPtr &model)
{
    return model && model->layoutInfo() ? model->layoutInfo()->remoteID : 0;
}

} // namespace

KTVideoModelPtr KTMeetingViewController::localVideoModel()
{
    // The model is built once, on first use, and is shared from then on. Nickname, player id and
    // microphone mute are read only at that moment.
    if (!m_localVideoModel) {
        const KTUserModel &user = KTUserModel::sharedInstance();
        auto info = std::make_shared<XYLinkSDKLayoutInfo>();
        info->participantId = 0;
        info->remoteID = user.playerId();
        info->remoteType = 1;
        info->remoteName = user.nickname();
        info->remoteUri = QStringLiteral("%1@SOFT").arg(user.playerId());
        info->isContent = false;
        info->streamID = QStringLiteral("LocalPreviewID");
        info->layoutState = 6;
        info->isAudioMute = XYLinkUtil::sharedInstance().isMicrophoneMute();
        m_localVideoModel = std::make_shared<KTVideoModel>();
        m_localVideoModel->setLayoutInfo(info);
    }
    return m_localVideoModel;
}

QList<KTParticipantVideoView *> KTMeetingViewController::videoViewArray() const
{
    // A snapshot of the tiles; later inserts and removals do not change the list returned.
    QList<KTParticipantVideoView *> tiles;
    for (const auto &tile : m_videoViewArray)
        tiles.append(tile);
    return tiles;
}

void KTMeetingViewController::reloadLocalVideoView()
{
    // Setting the same shared model again makes the own tile show fields changed on it, as
    // applyCups does with the cup count.
    if (m_localVideoView)
        m_localVideoView->setModel(localVideoModel());
}

void KTMeetingViewController::rosterChanged(const QList<KTVideoModelPtr> &videoModels)
{
    // The call numbers are empty strings when there is no lesson model. They are handed over on
    // every call, before the teacher is marked.
    m_arrangement->setLessonCallNumbers(m_lessonModel ? m_lessonModel->callNumber() : QString(),
                                        m_lessonModel ? m_lessonModel->teacherCallNumber() : QString());
    m_arrangement->markTeacher(videoModels);
}

void KTMeetingViewController::videoStreamChanged(const QList<KTVideoModelPtr> &videoModels)
{
    // Without a main view nothing happens, and the arrangement does not take this report either.
    if (!m_mainVideoView)
        return;
    m_arrangement->setLessonCallNumbers(m_lessonModel ? m_lessonModel->callNumber() : QString(),
                                        m_lessonModel ? m_lessonModel->teacherCallNumber() : QString());
    const KTVideoArrangement::Report report = m_arrangement->streamsChanged(videoModels);

    // putUpSpeakerColumn creates the speaker view on its first call, so it runs before the teacher
    // tile is given a model.
    if (report.columnPutUp)
        putUpSpeakerColumn();
    if (report.teacherTileGiven)
        m_speakerVideoView->setModel(report.teacherTileGivenModel);
    m_mainVideoView->setModel(report.mainGivenModel);
    if (report.columnTakenDown)
        takeDownSpeakerColumn();
    if (m_speakerVideoView)
        m_speakerVideoView->bLeave = m_arrangement->bLeave();

    // Departures are removed first, each starting a slide of the cells to its right, so the
    // indices of later inserts refer to the list after removals.
    for (qint64 pid : report.departed)
        removeStripTile(pid);
    // Kept tiles show their fresh records.
    const QList<KTVideoModelPtr> strip = m_arrangement->strip();
    for (const auto &tile : std::as_const(m_videoViewArray)) {
        const qint64 pid = participantIdOf(tile->model());
        for (const KTVideoModelPtr &model : strip) {
            // Tiles are matched to records by participant id; a tile with no matching record keeps
            // its old model.
            if (participantIdOf(model) == pid) {
                tile->setModel(model);
                break;
            }
        }
    }
    // Inserts follow report order; insertStripTile clamps each index into the list.
    for (const auto &[index, model] : report.inserted)
        insertStripTile(index, model);

    applyCups();
    placeStripCells();
    KTPlacement::apply(m_participantScrollView);

    XYLinkUtil &link = XYLinkUtil::sharedInstance();
    // When the link has a student on stage, the stage is applied again after every report, with
    // that player id.
    if (link.hasUpPlatformer())
        upPlatform(link.upPlatformerPlayerId());
    updateScrollButton();
}

void KTMeetingViewController::putUpSpeakerColumn()
{
    QWidget *holder = m_participantContainerView;
    // The column, the speaker view and the spacer are made on the first call only; later calls
    // reuse them and only set the placement rules again.
    if (!m_speakerVideoContainerView) {
        auto *column = new KTRoundedView(Qt::transparent, holder);
        column->setCornerRadius(4);
        column->setBorder(QColor(26, 142, 92), 3);
        m_speakerVideoContainerView = column;
        m_speakerVideoView = KTBaseView::create<KTSpeakerVideoView>();
        m_speakerVideoView->setDelegate(this);
        m_speakerVideoView->setParent(column);
        // The video is inset by 3 pixels on each side, the same as the border width, so it does
        // not cover the green border.
        KTPlacement::place(m_speakerVideoView, KTPlacement::fill(QMargins(3, 3, 3, 3)));
        m_speakerVideoView->show();
        m_speakerVideoSpaceView = new QWidget(holder);
    }
    QWidget *column = m_speakerVideoContainerView;
    QWidget *space = m_speakerVideoSpaceView;
    // In a holder of 800×120 the column is 180 wide at x 0. The spacer starts at x 180 and is 13
    // wide (0.016×800 = 12.8), and the other participants start at x 193 with width 607. Each rule
    // reads the geometry of the widget to its left.
    KTPlacement::place(column, [](const QSize &c) { return QRect(0, 0, qRound(1.5 * c.height()), c.height()); });
    KTPlacement::place(space, [column](const QSize &c) {
        return QRect(column->geometry().right() + 1, 0, qRound(0.016 * c.width()), c.height());
    });
    KTPlacement::place(m_otherParticipantContainerView, [space](const QSize &c) {
        const int left = space->geometry().right() + 1;
        return QRect(left, 0, c.width() - left, c.height());
    });
    column->show();
    space->show();
}

void KTMeetingViewController::takeDownSpeakerColumn()
{
    // The widgets are only hidden, so the next putUpSpeakerColumn shows the same ones again.
    if (m_speakerVideoContainerView)
        m_speakerVideoContainerView->hide();
    if (m_speakerVideoSpaceView)
        m_speakerVideoSpaceView->hide();
    KTPlacement::place(m_otherParticipantContainerView, KTPlacement::fill());
}

void KTMeetingViewController::placeStripCells(const QHash<QWidget *, int> &slideFrom)
{
    QWidget *scroll = m_participantScrollView;
    for (const auto &cell : std::as_const(m_stripCells)) {
        // A null entry is skipped; it is neither placed nor shown.
        if (!cell)
            continue;
        if (slideFrom.contains(cell))
            cell->setProperty(kSlideOffset, slideFrom.value(cell));
        QWidget *self = cell;
        KTPlacement::place(cell, [this, self, scroll](const QSize &c) {
            // Each slot is a quarter of the scroll view's width. The index is looked up when the
            // layout runs, not fixed when the rule is set. With a width of 800 the slots are 200
            // wide, and index 2 sits at x 400 plus the cell's offset.
            const double w = 0.25 * scroll->width();
            const qsizetype index = m_stripCells.indexOf(self);
            // A cell that never had the property reads an offset of 0.
            const int offset = self->property(kSlideOffset).toInt();
            return QRect(qRound(index * w) + offset, 0, qRound(w), c.height());
        });
        cell->show();
    }
    if (slideFrom.isEmpty())
        return;
    // The cells after a gap slide into it.
    if (m_cellSlide)
        m_cellSlide->stop();
    // The animated value goes from 1.0 to 0.0 over 300 ms, and each sliding cell's offset is its
    // starting step times that value. A step of 200 gives offsets of 200, then 100 halfway
    // through, then 0.
    auto *slide = new QVariantAnimation(this);
    m_cellSlide = slide;
    slide->setDuration(300);
    slide->setEasingCurve(KTEaseInEaseOut());
    slide->setStartValue(1.0);
    slide->setEndValue(0.0);
    QWidget *content = m_participantScrollContentView;
    connect(slide, &QVariantAnimation::valueChanged, this, [this, slideFrom, content](const QVariant &value) {
        for (auto it = slideFrom.cbegin(); it != slideFrom.cend(); ++it) {
            // A cell removed while the slide runs is no longer in the list and is skipped.
            if (m_stripCells.contains(it.key()))
                it.key()->setProperty(kSlideOffset, qRound(it.value() * value.toDouble()));
        }
        KTPlacement::apply(content);
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void KTMeetingViewController::removeStripTile(qint64 participantId)
{
    // Tiles are looked up by participant id; an id that matches no tile does nothing.
    const auto at = std::find_if(m_videoViewArray.cbegin(), m_videoViewArray.cend(), [participantId](const auto &tile) {
        return tile && participantIdOf(tile->model()) == participantId;
    });
    if (at == m_videoViewArray.cend())
        return;
    const qsizetype index = at - m_videoViewArray.cbegin();
    KTParticipantVideoView *tile = *at;
    // The student on stage leaves: the stage is cleared before the tile goes.
    const qint64 remoteId = remoteIdOf(tile->model());
    if (m_upPlatformVideoView && remoteIdOf(m_upPlatformVideoView->model()) == remoteId)
        downPlatform(remoteId);

    // m_videoViewArray and m_stripCells are kept in the same order and at the same length, so the
    // cell of a tile shares its index. Each insert and removal changes both lists together.
    QWidget *cell = m_stripCells.value(index);
    m_videoViewArray.removeAt(index);
    m_stripCells.removeAt(index);
    if (cell) {
        cell->hide();
        // The tile is a child of the cell, so deleting the cell also deletes the tile.
        cell->deleteLater();
    }
    // The cells right of the gap start where they were and slide one place left.
    QHash<QWidget *, int> slideFrom;
    // The step equals one slot width. Cells from the gap on start one slot to the right, where
    // they stood before the removal, and slide to their new slots.
    const int step = qRound(0.25 * m_participantScrollView->width());
    for (qsizetype i = index; i < m_stripCells.size(); ++i)
        slideFrom.insert(m_stripCells.at(i), step);
    placeStripCells(slideFrom);
}

void KTMeetingViewController::insertStripTile(qsizetype index, const KTVideoModelPtr &model)
{
    auto *cell = new QWidget(m_participantScrollContentView);
    auto *tile = KTBaseView::create<KTParticipantVideoView>(model, KTParticipantVideoView::Other);
    tile->setParent(cell);
    // The tile is inset by 3% on each side of its cell. In a cell of 200×120 it sits at (6, 4)
    // with size 188×113.
    KTPlacement::place(tile, [](const QSize &c) {
        return QRect(qRound(0.03 * c.width()), qRound(0.03 * c.height()), qRound(0.94 * c.width()),
                     qRound(0.94 * c.height()));
    });
    tile->show();
    // An index beyond the list appends, and a negative index puts the tile first.
    index = std::clamp<qsizetype>(index, 0, m_videoViewArray.size());
    m_videoViewArray.insert(index, tile);
    m_stripCells.insert(index, cell);
    placeStripCells();
}

QList<KTVideoArrangement::Member> KTMeetingViewController::members() const
{
    QList<KTVideoArrangement::Member> list;
    for (const auto &member : m_userListArray)
        list.append({member->UserId(), member->PlayId()});
    return list;
}

void KTMeetingViewController::applyCups()
{
    QList<KTVideoArrangement::Cups> cups;
    for (const auto &entry : std::as_const(m_cupRecordArray))
        cups.append({entry->userId(), entry->cupCount()});
    const QList<KTVideoArrangement::Member> roomMembers = members();

    const KTVideoModelPtr own = localVideoModel();
    // A count is applied only when the arrangement returns one; otherwise the own model keeps its
    // cup count.
    if (const auto count = KTVideoArrangement::ownCupCount(remoteIdOf(own), roomMembers, cups)) {
        own->setCupNum(*count);
        reloadLocalVideoView();
    }
    for (const auto &tile : std::as_const(m_videoViewArray)) {
        const KTVideoModelPtr model = tile->model();
        if (const auto count = KTVideoArrangement::stripCupCount(remoteIdOf(model), roomMembers, cups)) {
            model->setCupNum(*count);
            // Setting the same model again makes the tile show the new count.
            tile->setModel(model);
        }
    }
}

void KTMeetingViewController::updateScrollButton()
{
    if (!m_scrollButton)
        return;
    // With fewer than ScrollFromTiles tiles, the button is disabled at once; with more, it is
    // enabled after 100 ms.
    if (m_videoViewArray.size() < KTVideoArrangement::ScrollFromTiles) {
        m_scrollButton->setEnabled(false);
        m_scrollImageView->setImageName(QStringLiteral("icon_scroll_disable"));
        return;
    }
    // A later report with fewer tiles does not withdraw this.
    KTDispatch::after(100, this, [this] {
        m_scrollButton->setEnabled(true);
        m_scrollImageView->setImageName(QStringLiteral("icon_scroll_normal"));
    });
}

void KTMeetingViewController::clickSpeakVideoView()
{
    // When the arrangement declines the swap, neither view changes.
    if (!m_arrangement->swap())
        return;
    m_speakerVideoView->setModel(m_arrangement->teacherTileModel());
    m_mainVideoView->setModel(m_arrangement->mainModel());
    m_mainVideoView->setModel(m_mainVideoView->model());
}

void KTMeetingViewController::e__scroll(QObject *)
{
    if (!m_scrollButton || !m_participantScrollView)
        return;
    // This handler never enables the button again; updateScrollButton does so after a later
    // report.
    m_scrollButton->setEnabled(false);
    // The strip slides by one slot, a quarter of the width: 200 pixels for a width of 800, over
    // 200 ms.
    const int d = m_participantScrollView->width() / 4;
    auto *slide = new QVariantAnimation(this);
    m_stripSlide = slide;
    slide->setDuration(200);
    slide->setStartValue(0);
    slide->setEndValue(d);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_stripScrollOffset = value.toInt();
        KTPlacement::apply(m_participantScrollView);
    });
    connect(slide, &QVariantAnimation::finished, this, [this] {
        // The last tile is never dropped. The first tile is dropped from both lists and from the
        // arrangement, so all three stay in step.
        if (m_videoViewArray.size() > 1) {
            QWidget *cell = m_stripCells.takeFirst();
            m_videoViewArray.removeFirst();
            m_arrangement->dropFirstTile();
            if (cell) {
                cell->hide();
                cell->deleteLater();
            }
            placeStripCells();
        }
        // The offset returns to 0 after the first slot has been dropped, so the remaining cells
        // appear one slot further left without a jump.
        m_stripScrollOffset = 0;
        KTPlacement::apply(m_participantScrollView);
        XYLinkUtil::sharedInstance().nextVideos();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void KTMeetingViewController::windowWillStartResize()
{
    // Rendering of the own tile, the main view and each strip tile stops for the resize;
    // windowDidEndResize starts the same set again.
    for (KTVideoView *view : std::initializer_list<KTVideoView *>{m_localVideoView, m_mainVideoView}) {
        if (view)
            view->stopRendering();
    }
    for (const auto &tile : std::as_const(m_videoViewArray)) {
        if (tile)
            tile->stopRendering();
    }
}

void KTMeetingViewController::windowDidEndResize()
{
    for (KTVideoView *view : std::initializer_list<KTVideoView *>{m_localVideoView, m_mainVideoView}) {
        if (view)
            view->startRendering();
    }
    for (const auto &tile : std::as_const(m_videoViewArray)) {
        if (tile)
            tile->startRendering();
    }
}

void KTMeetingViewController::frameDidChange(const KTNotification &notification)
{
    auto *field = qobject_cast<QLabel *>(notification.object.value<QObject *>());
    // Only the countdown label is handled, and only at a positive height, so the font size is
    // never zero or negative.
    if (!field || field != m_clockTimeCountDownTextField || field->height() <= 0)
        return;
    // The font size is half the label's height: a label 40 pixels high gets a 20-pixel bold font.
    field->setFont(KTViewStyle::systemFont(0.5 * field->height(), true));
}
