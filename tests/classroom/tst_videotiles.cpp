/*
 * Checks the classroom video tiles against hand-made layout records. Each test builds a tile
 * through KTBaseView::create and gives it a record from record(). It shows the tile inside a
 * Holder so the tile gets real geometry, then compares which parts are visible, what texts and
 * images they carry, and the font sizes derived from the tile's size. Status, loading and
 * rendering are checked on the base KTVideoView and then on the strip, stage and speaker tiles,
 * each of which must hold exactly one SDK video child. The test object also acts as the speaker
 * tile's delegate and counts the clicks that tile reports.
 */
#include "HvTest.h"

#include "classroom/views/KTParticipantVideoView.h"
#include "classroom/views/KTSpeakerVideoView.h"
#include "classroom/views/KTUpPlatformVideoView.h"
#include "classroom/views/KTVideoView.h"
#include "shell/KTBundle.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"

#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QLabel>

namespace {

// Builds a model around a fresh layout info with fixed participant and remote ids, so records
// differ only in state, stage flags and name. The status table's rows use state 3 for loading, 2
// for closed and 6 for live.
KTVideoModelPtr record(int layoutState, bool onStage = false, bool mainOnStage = false,
                       const QString &name = QStringLiteral("Mei Lin"))
{
    auto info = std::make_shared<XYLinkSDKLayoutInfo>();
    info->participantId = 5;
    info->remoteID = 905;
    info->remoteName = name;
    info->layoutState = layoutState;
    auto model = std::make_shared<KTVideoModel>();
    model->setLayoutInfo(info);
    model->setIsUpPlatform(onStage);
    model->setIsMainUpPlatform(mainOnStage);
    return model;
}

// Looks up the localized string for a key, so expectations follow whatever translation the tile
// itself shows instead of a hard-coded text.
QString text(const char *key)
{
    return KTLocalizedString(QString::fromLatin1(key));
}

// A shown top-level holder, so that tiles get real geometry and their resize events.
struct Holder {
    // Owns the tile through Qt parenting, so the tile is deleted together with the holder when the
    // test's scope ends.
    QWidget window;
    explicit Holder(QWidget *tile, QSize size = {320, 180})
    {
        window.resize(size);
        // The tile is reparented before the window is shown, so both appear together. Its geometry
        // fills the window, so the size passed here is the tile size used in the font arithmetic
        // below; no layout ties them afterwards.
        tile->setParent(&window);
        tile->setGeometry(QRect(QPoint(), size));
        window.show();
    }
};

} // namespace

// A QObject for the test slots, and also a KTSpeakerVideoViewDelegate, so speakerTile can pass
// this object as the delegate and count its clicks.
class TestVideoTiles : public QObject, public KTSpeakerVideoViewDelegate {
    Q_OBJECT
    int m_clicks = 0;

public:
    // The speaker tile calls this on a click; speakerTile resets m_clicks before relying on the
    // count.
    void clickSpeakVideoView() override { ++m_clicks; }

private slots:
    void status_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("onStage");
        QTest::addColumn<bool>("mainOnStage");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2"); // empty: hidden

        // Off stage, loading shows only the picture. On stage, the panel's first line is the
        // on-stage text and a closed video moves to the second line, except on the stage tile
        // itself, where the closed text stays first and a live video shows no panel.
        QTest::newRow("loading") << 3 << false << false << true << false << "" << "";
        QTest::newRow("loading on stage") << 3 << true << false << false << true << "ONSHOW" << "";
        QTest::newRow("closed") << 2 << false << false << false << true << "VIDEO_CLOSED" << "";
        QTest::newRow("closed on stage") << 2 << true << false << false << true << "ONSHOW" << "VIDEO_CLOSED";
        QTest::newRow("closed, stage tile") << 2 << true << true << false << true << "VIDEO_CLOSED" << "";
        QTest::newRow("live") << 6 << false << false << false << false << "" << "";
        QTest::newRow("live on stage") << 6 << true << false << false << true << "ONSHOW" << "";
        QTest::newRow("live, stage tile") << 6 << false << true << false << false << "" << "";
    }
    void status()
    {
        QFETCH(int, state);
        QFETCH(bool, onStage);
        QFETCH(bool, mainOnStage);
        QFETCH(bool, loading);
        QFETCH(bool, panel);
        QFETCH(QString, line1);
        QFETCH(QString, line2);

        // Start from the opposite look, so that every part has to change. The stage tile's
        // record leaves the second line as it was, so it starts from a plain live tile.
        auto *tile = KTBaseView::create<KTVideoView>(mainOnStage ? record(6) : record(2, true));
        Holder holder(tile);
        // The same tile receives a new record, so the checks prove that setModel alone updates
        // every part, not just construction.
        tile->setModel(record(state, onStage, mainOnStage));

        QCOMPARE(tile->loadingImageView()->isVisibleTo(tile), loading);
        QCOMPARE(tile->statusView()->isVisibleTo(tile), panel);
        if (panel) {
            QCOMPARE(tile->statusTextField()->text(), text(line1.toLatin1()));
            // The second line is checked only while the panel shows, since a hidden panel's texts
            // are not part of the look.
            QCOMPARE(tile->statusAddTextField()->isVisibleTo(tile), !line2.isEmpty());
            if (!line2.isEmpty())
                QCOMPARE(tile->statusAddTextField()->text(), text(line2.toLatin1()));
        }
        // The SDK view renders the record's stream with its state and microphone flag.
        QCOMPARE(tile->videoView()->layoutInfo(), tile->model()->layoutInfo());
        // The SDK view gets the raw layout state, so it follows the record even where the tile's
        // panel looks the same, as in the live stage-tile row.
        QCOMPARE(tile->videoView()->currentVideoState(), state);
        // For every row, the SDK view's own name label and border stay off.
        QVERIFY(!tile->videoView()->nameLableShow());
        QVERIFY(!tile->videoView()->enableBorder());
    }

    // A null record switches to the loading picture and hides the panel, but does not replace the
    // stored model: model() still returns the previous record.
    void noRecordShowsLoadingAndKeepsThePrevious()
    {
        auto *tile = KTBaseView::create<KTVideoView>(record(2));
        Holder holder(tile);
        const KTVideoModelPtr shown = tile->model();
        tile->setModel(nullptr);
        QVERIFY(tile->loadingImageView()->isVisibleTo(tile));
        QVERIFY(!tile->statusView()->isVisibleTo(tile));
        QCOMPARE(tile->model(), shown);

        // The main view starts without a record and shows the loading picture.
        auto *main = KTBaseView::create<KTVideoView>(KTVideoView::MainVideoView, true);
        Holder mainHolder(main);
        QVERIFY(!main->model());
        QVERIFY(main->loadingImageView()->isVisibleTo(main));
    }

    void mainViewKeeps16to9AndSizesClosedText()
    {
        auto *main = KTBaseView::create<KTVideoView>(KTVideoView::MainVideoView, true);
        Holder holder(main, {1000, 600});
        // At 1000x600 the video keeps 16:9. The full width of 1000 gives 1000*9/16 = 562.5 in
        // height, centred so its middle sits at 600/2 = 300; the checks allow 1 px for rounding.
        // QTRY waits for the resize handling to lay it out.
        QTRY_COMPARE(main->videoView()->width(), 1000);
        const QRect video = main->videoView()->geometry();
        QVERIFY2(qAbs(video.height() - 562.5) <= 1 && qAbs(video.center().y() - 300) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(video.x()).arg(video.y()).arg(video.width()).arg(video.height())));
        main->setModel(record(2));
        // Compared right after setModel without waiting, so the closed text's size must be applied
        // while the record is set.
        QCOMPARE(main->statusTextField()->font().pixelSize(), 48);
    }

    void statusFontsFollowTheFrame()
    {
        auto *tile = KTBaseView::create<KTVideoView>(record(2, true));
        Holder holder(tile, {420, 210});
        // First line: half of a strip 5/21 of the height; second: half of 1/6.
        QTRY_COMPARE(tile->statusTextField()->font().pixelSize(), 25);
        QTRY_COMPARE(tile->statusAddTextField()->font().pixelSize(), 18);
        // The window and the tile are both resized, because the tile's geometry was set once by
        // Holder. Doubling the height to 420 doubles the sizes to 50 and 35.
        holder.window.resize(840, 420);
        tile->resize(840, 420);
        QTRY_COMPARE(tile->statusTextField()->font().pixelSize(), 50);
        QTRY_COMPARE(tile->statusAddTextField()->font().pixelSize(), 35);
    }

    // Stopped, a tile's video keeps its last picture: the video the tile shows, not another,
    // and through new records too, since stream reports go on while the window is resized.
    // Started again, it renders whatever record it holds by then.
    void renderingSwitch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("base tile") << "base";
        QTest::newRow("main video") << "main";
        QTest::newRow("strip tile") << "strip";
        QTest::newRow("stage tile") << "stage";
        QTest::newRow("teacher tile") << "teacher";
    }
    void renderingSwitch()
    {
        // Each kind is built its own way. setModel runs before the holder shows the tile, so
        // rendering begins with the record already in place.
        QFETCH(QString, kind);
        KTVideoView *tile = nullptr;
        if (kind == QLatin1String("base"))
            tile = KTBaseView::create<KTVideoView>(record(6));
        else if (kind == QLatin1String("main"))
            tile = KTBaseView::create<KTVideoView>(KTVideoView::MainVideoView, true);
        else if (kind == QLatin1String("strip"))
            tile = KTBaseView::create<KTParticipantVideoView>(record(6), 1);
        else if (kind == QLatin1String("stage"))
            tile = KTBaseView::create<KTUpPlatformVideoView>(record(6, false, true), QStringLiteral("Algebra"));
        else
            tile = KTBaseView::create<KTSpeakerVideoView>();
        tile->setModel(record(6));
        Holder holder(tile);
        // findChildren searches all descendants, so the tile must contain exactly one SDK video
        // anywhere inside it.
        const QList<XYLinkSDKVideoView *> videos = tile->findChildren<XYLinkSDKVideoView *>();
        QCOMPARE(videos.size(), 1);
        XYLinkSDKVideoView *video = videos.first();
        QVERIFY(video->isVisible());
        QCOMPARE(video->layoutInfo(), tile->model()->layoutInfo());
        QVERIFY(video->isRendering());

        tile->stopRendering();
        QVERIFY(!video->isRendering());
        // The new record differs in state and name, so the layout-info comparison proves the
        // stopped video still follows the tile's current record.
        const KTVideoModelPtr fresh = record(2, false, false, QStringLiteral("Ann Lee"));
        tile->setModel(fresh);
        QCOMPARE(video->layoutInfo(), fresh->layoutInfo());
        tile->setModel(record(6));
        // A live record on its own does not restart a stopped video.
        QVERIFY(!video->isRendering());
        // Stopping twice is still stopped; no second video is made behind the first.
        tile->stopRendering();
        QVERIFY(!video->isRendering());
        // Comparing the whole child list with the first snapshot shows the same single video
        // object is still the only one.
        QCOMPARE(tile->findChildren<XYLinkSDKVideoView *>(), videos);

        // Restarting renders the latest record set while stopped, and later records keep it
        // rendering.
        tile->startRendering();
        QVERIFY(video->isRendering());
        QCOMPARE(video->layoutInfo(), tile->model()->layoutInfo());
        tile->setModel(fresh);
        QVERIFY(video->isRendering());
    }

    void participantLook_data()
    {
        QTest::addColumn<quint64>("option");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QString>("marker");
        // Option 0 and option 1 each pick a bar colour and a marker image. Any other value, here
        // 7, gets the same look as 0.
        QTest::newRow("own") << quint64(0) << QColor(255, 162, 0) << "icon_tip_yellow";
        QTest::newRow("other") << quint64(1) << QColor(26, 141, 91) << "icon_tip_green";
        QTest::newRow("unknown keeps the first look") << quint64(7) << QColor(255, 162, 0) << "icon_tip_yellow";
    }
    void participantLook()
    {
        QFETCH(quint64, option);
        QFETCH(QColor, bar);
        QFETCH(QString, marker);
        auto *tile = KTBaseView::create<KTParticipantVideoView>(record(6), option);
        Holder holder(tile);
        QCOMPARE(tile->containerView()->backgroundColor(), bar);
        QCOMPARE(tile->tipImageView()->imageName(), marker);
    }

    // A muted record shows the cancel microphone icon and a cup count of 0. The name may appear
    // only after event processing, so it is awaited.
    void participantShowsNameMicrophoneAndCups()
    {
        KTVideoModelPtr model = record(6);
        model->layoutInfo()->isAudioMute = true;
        auto *tile = KTBaseView::create<KTParticipantVideoView>(model, 1);
        Holder holder(tile);
        QCOMPARE(tile->numTextField()->text(), QStringLiteral("0"));
        QCOMPARE(tile->microphoneImageView()->imageName(), QStringLiteral("icon_microphone_status_cancel"));
        QTRY_COMPARE(tile->nameTextField()->text(), QStringLiteral("Mei Lin"));

        // The same record again after its flag and cups changed.
        model->layoutInfo()->isAudioMute = false;
        model->setCupNum(12);
        // The same pointer is passed again after its fields changed, so the tile must refresh the
        // microphone and cups instead of skipping an unchanged model.
        tile->setModel(model);
        QCOMPARE(tile->microphoneImageView()->imageName(), QStringLiteral("icon_microphone_status_normal"));
        QCOMPARE(tile->numTextField()->text(), QStringLiteral("12"));
    }

    void participantFontsFollowTheBar()
    {
        auto *tile = KTBaseView::create<KTParticipantVideoView>(record(6), 1);
        Holder holder(tile, {240, 180});
        // The bar is a sixth of the tile; the texts take 0.64 of it.
        QTRY_COMPARE(tile->nameTextField()->font().pixelSize(), 19);
        QTRY_COMPARE(tile->numTextField()->font().pixelSize(), 19);
        holder.window.resize(480, 360);
        tile->resize(480, 360);
        QTRY_COMPARE(tile->nameTextField()->font().pixelSize(), 38);
        QTRY_COMPARE(tile->numTextField()->font().pixelSize(), 38);
    }

    void longNameIsCutAtTheTail()
    {
        // Sixty wide letters cannot fit in 240 px, so the name must end with an ellipsis (U+2026)
        // and its size hint must fit within the label's width.
        const QString longName = QString(60, QLatin1Char('W'));
        auto *tile = KTBaseView::create<KTParticipantVideoView>(record(6, false, false, longName), 1);
        Holder holder(tile, {240, 180});
        QTRY_VERIFY(tile->nameTextField()->text().endsWith(QChar(0x2026)));
        QVERIFY(tile->nameTextField()->sizeHint().width() <= tile->nameTextField()->width());
    }

    void stageTile()
    {
        // The record is flagged main-on-stage, as in the stage-tile row of renderingSwitch.
        auto *tile = KTBaseView::create<KTUpPlatformVideoView>(record(6, false, true), QStringLiteral("Algebra"));
        Holder holder(tile, {800, 450});
        // The first display runs before the title is stored.
        QCOMPARE(tile->lessonTextField()->text(), QString());
        QCOMPARE(tile->nameTextField()->text(), QStringLiteral("Mei Lin"));
        // Setting the same model again redisplays it, this time with the stored lesson title.
        tile->setModel(tile->model());
        QCOMPARE(tile->lessonTextField()->text(), QStringLiteral("Algebra"));
        // Fonts: 0.68 of a box 0.08 of the tile's height; the box is 10 px wider than its text
        // on each side.
        QTRY_COMPARE(tile->nameTextField()->font().pixelSize(), 24);
        // The 24 px above is 0.68 of a 36 px box, which is 0.08*450. This line checks the 10 px
        // margin on each side of the lesson text.
        QTRY_COMPARE(tile->lessonTextField()->parentWidget()->width(), tile->lessonTextField()->sizeHint().width() + 20);

        // An empty title leaves the lesson text empty, even after the redisplay.
        auto *untitled = KTBaseView::create<KTUpPlatformVideoView>(record(6, false, true), QString());
        Holder other(untitled);
        untitled->setModel(untitled->model());
        QCOMPARE(untitled->lessonTextField()->text(), QString());
    }

    void speakerTile()
    {
        auto *tile = KTBaseView::create<KTSpeakerVideoView>();
        Holder holder(tile);
        QVERIFY(!tile->model());
        QVERIFY(!tile->bLeave);

        // Clicking without a delegate does nothing; with one, it hears of every click.
        m_clicks = 0;
        // With no delegate set, a click changes no count.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(m_clicks, 0);
        tile->setDelegate(this);
        // A click on the SDK video inside the tile reaches the delegate too.
        QTest::mouseClick(tile->videoView(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(m_clicks, 1);

        KTVideoModelPtr teacher = record(6, false, false, QStringLiteral("Ms Zhao"));
        teacher->layoutInfo()->isAudioMute = true;
        tile->setModel(teacher);
        QCOMPARE(tile->nameTextField()->text(), QStringLiteral("Ms Zhao"));
        QCOMPARE(tile->microphoneImageView()->imageName(), QStringLiteral("icon_microphone_status_cancel"));
        // A record without a name keeps the name shown.
        tile->setModel(record(6, false, false, QString()));
        QCOMPARE(tile->nameTextField()->text(), QStringLiteral("Ms Zhao"));
        // The unnamed record still updates the microphone icon, so only the name is kept from
        // before.
        QCOMPARE(tile->microphoneImageView()->imageName(), QStringLiteral("icon_microphone_status_normal"));
    }
};

HV_TEST_MAIN(TestVideoTiles)
#include "tst_videotiles.moc"
