#include "HvTest.h"
#include "ShownText.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTVideoSurface.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>

namespace {

// The widget drawn alone, on a clear ground.
QImage drawn(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool isClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

// The general views every screen is built of.
class TestViewKit : public QObject {
    Q_OBJECT
private slots:
    void fontsInWholePixels_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("expected");
        QTest::newRow("rounded down") << 12.4 << 12;
        QTest::newRow("rounded up") << 10.6 << 11;
        QTest::newRow("never below 1") << 0.2 << 1;
        QTest::newRow("zero") << 0.0 << 1;
    }
    void fontsInWholePixels()
    {
        QFETCH(double, pixels);
        QFETCH(int, expected);
        QCOMPARE(KTViewStyle::systemFont(pixels).pixelSize(), expected);
        QCOMPARE(KTViewStyle::systemFont(pixels).weight(), QFont::Normal);
        QCOMPARE(KTViewStyle::systemFont(pixels, true).weight(), QFont::Bold);
        QCOMPARE(KTViewStyle::systemFont(pixels, QFont::Light).weight(), QFont::Light);
    }

    // A label draws its text in its own colour, also when it is disabled, where Qt would grey it.
    void labelDrawsInItsColourInEveryState_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void labelDrawsInItsColourInEveryState()
    {
        QFETCH(bool, enabled);
        const QColor colour(0x31, 0xCC, 0xAC);
        KTLabel label(QStringLiteral("HHHH"), KTViewStyle::systemFont(30, true), colour);
        label.resize(label.sizeHint());
        label.setEnabled(enabled);
        const QImage image = drawn(label).convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 255)
                    continue;
                ++inked;
                QCOMPARE(pixel, colour);
            }
        }
        QVERIFY(inked > 0);
    }

    // The kit's labels show a text as it stands, sized as that text: a server's "a<b and c>d"
    // or "<h1>" is not markup. Tooltips set through the kit show it as it stands too.
    void textShownAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a heading tag") << QStringLiteral("<h1>BIG</h1> a<b and c>d: 1/2 + 1/4 = ?");
        QTest::newRow("a comparison read as a tag") << QStringLiteral("比较 a<b 和 c>d");
        QTest::newRow("entities without tags") << QStringLiteral("x &lt; y &amp;&amp; y &gt; z");
        QTest::newRow("entities and tags") << QStringLiteral("<i>notes</i> &amp; <b>draft</b>.pdf");
        QTest::newRow("spaces and lines") << QStringLiteral("<p>a  b</p>\nc");
        QTest::newRow("plain") << QStringLiteral("notes.pdf");
    }
    void textShownAsItStands()
    {
        QFETCH(QString, text);
        KTLabel label(text, KTViewStyle::systemFont(13), Qt::black);
        QCOMPARE(hvtest::shownText(label.text(), label.textFormat()), text);
        QCOMPARE(label.sizeHint(), QFontMetrics(label.font()).size(0, text));
        label.setText(QStringLiteral("<b>%1</b>").arg(text));
        QCOMPARE(hvtest::shownText(label.text(), label.textFormat()), QStringLiteral("<b>%1</b>").arg(text));
        // Nothing to select or click in it.
        QCOMPARE(label.textInteractionFlags(), Qt::NoTextInteraction);

        QWidget tipped;
        KTViewStyle::setPlainToolTip(&tipped, text);
        QCOMPARE(hvtest::shownText(tipped.toolTip(), Qt::AutoText), text);
    }

    // A radius below 0 follows the button's height through resizes: a pill, whose ends are
    // half circles at every height.
    void pillButtonFollowsItsHeight()
    {
        KTRoundedButton button;
        button.setCornerRadius(-1);
        button.setBackgroundColor(Qt::red);
        button.resize(80, 20);
        QImage image = drawn(button);
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        QCOMPARE(image.pixelColor(1, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(10, 1), QColor(Qt::red));
        button.resize(80, 31);
        image = drawn(button);
        // With the radius of the lower height, this point would lie inside the outline.
        QCOMPARE(qAlpha(image.pixel(3, 3)), 0);
        QCOMPARE(image.pixelColor(1, 15), QColor(Qt::red));
        QCOMPARE(image.pixelColor(40, 1), QColor(Qt::red));
    }

    // Clear, without border, image or title, the button is only a place to click.
    void clickCatcherDrawsNothing()
    {
        KTRoundedButton button;
        button.resize(60, 30);
        QVERIFY(isClear(drawn(button)));
        button.setBackgroundColor(Qt::red);
        QVERIFY(!isClear(drawn(button)));
    }

    // Only the chosen corners are cut: a band on top of a card rounds its top corners.
    void roundedCornersAreChosen()
    {
        KTRoundedView band(Qt::blue);
        band.resize(40, 40);
        band.setCornerRadius(10);
        band.setRoundedCorners(KTRoundedView::TopLeft | KTRoundedView::TopRight);
        const QImage image = drawn(band);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(39, 0)), 0);
        QCOMPARE(image.pixelColor(0, 39), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(39, 39), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::blue));
    }

    // A disabled button is drawn at half opacity, unless its screen gives it a disabled look
    // of its own (a fill of its own, an image for the state), which is then drawn as set.
    void disabledLook_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("alpha");
        QTest::newRow("enabled") << true << int(KTRoundedButton::DisabledLook::Dimmed) << 255;
        QTest::newRow("disabled") << false << int(KTRoundedButton::DisabledLook::Dimmed) << 128;
        QTest::newRow("disabled, a look of its own") << false << int(KTRoundedButton::DisabledLook::Own) << 255;
        QTest::newRow("enabled, a look of its own") << true << int(KTRoundedButton::DisabledLook::Own) << 255;
    }
    void disabledLook()
    {
        QFETCH(bool, enabled);
        QFETCH(int, look);
        QFETCH(int, alpha);
        KTRoundedButton button;
        button.resize(60, 30);
        button.setBackgroundColor(Qt::red);
        button.setText(QStringLiteral("OK"));
        button.setDisabledLook(KTRoundedButton::DisabledLook(look));
        button.setEnabled(enabled);
        const QImage image = drawn(button);
        QVERIFY2(qAbs(qAlpha(image.pixel(2, 2)) - alpha) <= 1, qPrintable(QString::number(qAlpha(image.pixel(2, 2)))));
    }

    // The largest size up to the font's own at which a text fits, never below the minimum.
    void fittingPixelSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected"); // 0: the largest size that fits, whatever it is
        QTest::newRow("fits as it is") << QStringLiteral("Right") << 200 << 10;
        QTest::newRow("shrinks") << QStringLiteral("Awaiting review") << 59 << 0;
        QTest::newRow("stops at the minimum") << QStringLiteral("Awaiting review") << 5 << 6;
    }
    void fittingPixelSize()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, expected);
        const QFont font = KTViewStyle::systemFont(10);
        const int pixels = KTViewStyle::fittingPixelSize(font, text, width, 6);
        if (expected) {
            QCOMPARE(pixels, expected);
            return;
        }
        const auto advance = [&](int size) {
            QFont f = font;
            f.setPixelSize(size);
            return QFontMetrics(f).horizontalAdvance(text);
        };
        QVERIFY(pixels > 6 && pixels < 10);
        QVERIFY(advance(pixels) <= width);
        QVERIFY(advance(pixels + 1) > width);
    }

    // Asked to, a rounded view cuts its children to its corners, as a layer masking to its
    // bounds does; by default they stand over them.
    void childrenClippedWhenAsked_data()
    {
        QTest::addColumn<bool>("clips");
        QTest::newRow("clipped") << true;
        QTest::newRow("not clipped") << false;
    }
    void childrenClippedWhenAsked()
    {
        QFETCH(bool, clips);
        KTRoundedView view(Qt::black);
        view.setCornerRadius(10);
        view.setClipsChildren(clips);
        view.resize(40, 40);
        QWidget child(&view);
        child.setAutoFillBackground(true);
        QPalette pal = child.palette();
        pal.setColor(QPalette::Window, Qt::red);
        child.setPalette(pal);
        child.setGeometry(view.rect());
        const QImage image = drawn(view);
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(0, 0)) == 0, clips);
        QCOMPARE(qAlpha(image.pixel(39, 39)) == 0, clips);

        // The outline follows the view through a resize.
        view.resize(60, 50);
        child.setGeometry(view.rect());
        const QImage resized = drawn(view);
        QCOMPARE(qAlpha(resized.pixel(59, 49)) == 0, clips);
        QCOMPARE(resized.pixelColor(50, 40), QColor(Qt::red));
    }

    void circularViewsFollowTheirHeight()
    {
        KTRoundedView panel;
        KTRoundImageView picture;
        panel.setCircular(true);
        picture.setCircular(true);
        panel.resize(30, 12);
        picture.resize(24, 24);
        QCOMPARE(panel.cornerRadius(), 6.0);
        QCOMPARE(picture.cornerRadius(), 12.0);

        // The picture is clipped to the circle, over its background.
        picture.setBackgroundColor(Qt::green);
        const QImage image = drawn(picture);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(image.pixelColor(12, 12), QColor(Qt::green));
    }

    // A player hands over frames whether the picture is painted or not (a minimised window),
    // and faster than the screen repaints: only the frame painted is converted, once.
    void videoSurfaceConvertsOnlyWhatItPaints()
    {
        auto grey = [](uchar luma) {
            QVideoFrame frame{QVideoFrameFormat(QSize(16, 8), QVideoFrameFormat::Format_YUV420P)};
            if (frame.map(QVideoFrame::WriteOnly)) {
                memset(frame.bits(0), luma, frame.mappedBytes(0));
                memset(frame.bits(1), 128, frame.mappedBytes(1));
                memset(frame.bits(2), 128, frame.mappedBytes(2));
                frame.unmap();
            }
            return frame;
        };
        KTVideoSurface surface;
        surface.resize(32, 16);
        QVERIFY(!surface.hasFrame());
        for (int i = 0; i < 5; ++i)
            surface.videoSink()->setVideoFrame(grey(uchar(16 + i)));
        QVERIFY(surface.hasFrame());
        QCOMPARE(surface.picturesMade(), 0);

        // Frames that do not name their range are video range: 235 is white, 16 black.
        surface.videoSink()->setVideoFrame(grey(235));
        QCOMPARE(drawn(surface).pixelColor(16, 8), QColor(Qt::white));
        QCOMPARE(drawn(surface).pixelColor(16, 8), QColor(Qt::white));
        QCOMPARE(surface.picturesMade(), 1);
        surface.videoSink()->setVideoFrame(grey(16));
        QCOMPARE(surface.picturesMade(), 1);
        QCOMPARE(drawn(surface).pixelColor(16, 8), QColor(Qt::black));
        QCOMPARE(surface.picturesMade(), 2);
    }
};

HV_TEST_MAIN(TestViewKit)
#include "tst_viewkit.moc"
