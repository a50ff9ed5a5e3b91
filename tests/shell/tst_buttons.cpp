/*
 * Checks where the shell's custom buttons differ from stock Qt buttons, and that KTImage finds and
 * measures the bundled pictures. Each widget test builds a plain QPushButton or QToolButton beside
 * the custom one and compares size hints, grabbed pixels, or palette and font state, so a change
 * in the Qt style moves both sides together. The image tests walk the whole :/images resource and
 * compare KTImage's sizes with what QImageReader decodes.
 */
#include "HvTest.h"
#include "shell/KTButton.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QToolButton>

class TestButtons : public QObject {
    Q_OBJECT
private slots:
    void sizeHintIsWiderByHeightOver114()
    {
        QWidget host;
        KTButton button(QStringLiteral("Sign in"), &host);
        QPushButton plain(QStringLiteral("Sign in"), &host);
        // Both buttons get the same 40 px height before the hints are read, because the extra
        // width expected below is derived from that height.
        button.resize(100, 40);
        plain.resize(100, 40);
        QCOMPARE(button.sizeHint().width() - plain.sizeHint().width(), 35); // 40 / 1.14 = 35.09
        QCOMPARE(button.sizeHint().height(), plain.sizeHint().height());
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    }

    // Pressing draws exactly what the idle button draws; a plain push button would differ.
    void pressedLooksLikeIdle()
    {
        QWidget host;
        host.resize(200, 100);
        KTButton button(QStringLiteral("Go"), &host);
        button.setGeometry(10, 10, 120, 40);
        QPushButton control(QStringLiteral("Go"), &host);
        control.setGeometry(10, 55, 120, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Grabs are taken only after the window is exposed. The control button proves that setDown
        // normally changes the picture, so the equality for KTButton is not trivially true.
        const QImage idle = button.grab().toImage();
        const QImage controlIdle = control.grab().toImage();
        button.setDown(true);
        control.setDown(true);
        QCOMPARE(button.grab().toImage(), idle);
        QVERIFY(control.grab().toImage() != controlIdle);

        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        // Released again so the click starts from the idle state. One press and release must give
        // exactly one clicked signal, and the NoFocus policy keeps focus off the button.
        button.setDown(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!button.hasFocus());
    }

    // The same steps run on KTButton and on a plain QToolButton, so the KTButtonCustom helpers
    // must work on any QAbstractButton.
    void secondTitleReplacesTheFirst_data()
    {
        QTest::addColumn<bool>("kt");
        QTest::newRow("KTButton") << true;
        QTest::newRow("QToolButton") << false;
    }
    void secondTitleReplacesTheFirst()
    {
        QFETCH(bool, kt);
        std::unique_ptr<QAbstractButton> button;
        if (kt)
            button = std::make_unique<KTButton>();
        else
            button = std::make_unique<QToolButton>();
        QFont first;
        first.setPixelSize(20);
        first.setBold(true);
        KTButtonCustom::setUnderLineTitle(button.get(), QStringLiteral("One"), first, Qt::red);
        QCOMPARE(button->text(), QStringLiteral("One"));
        QVERIFY(button->font().underline());
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::red));

        QFont second;
        second.setPixelSize(11);
        // The second call replaces the whole font rather than merging with it: bold and underline
        // from the first call are gone, the size is 11, and the colour is set for the disabled
        // group too.
        KTButtonCustom::setTitle(button.get(), QStringLiteral("Two"), second, QColor(1, 2, 3));
        QCOMPARE(button->text(), QStringLiteral("Two"));
        QCOMPARE(button->font().pixelSize(), 11);
        QVERIFY(!button->font().bold());
        QVERIFY(!button->font().underline());
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(1, 2, 3));
        QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(1, 2, 3));

        // An empty title is accepted and clears the text.
        KTButtonCustom::setTitle(button.get(), QString(), second, Qt::black);
        QCOMPARE(button->text(), QString());
    }

    // Read without parsing whole documents, every picture's default size is still the one the
    // image reader finds.
    void naturalSizesOfEveryPicture()
    {
        const QStringList files = QDir(QStringLiteral(":/images")).entryList(QDir::Files);
        // Requiring more than 100 files guards against an unmounted resource making the loop below
        // check nothing.
        QVERIFY(files.size() > 100);
        for (const QString &file : files) {
            const QString name = QFileInfo(file).completeBaseName();
            if (KTImage::path(name) != QStringLiteral(":/images/") + file)
                continue; // a PNG of the same name is the one used
            // For every picture KTImage resolves by base name, its natural size must equal the
            // size QImageReader reports for the same path.
            QCOMPARE(KTImage::naturalSize(name), QImageReader(KTImage::path(name)).size());
        }
    }

    void namedImagesAndTheirDrawing()
    {
        QVERIFY(KTImage::path(QStringLiteral("image_alert_confirm_normal")).endsWith(QStringLiteral(".svg")));
        QVERIFY(!KTImage::named(QStringLiteral("image_alert_cancel_normal")).isNull());
        QVERIFY(KTImage::named(QStringLiteral("no_such_image")).isNull());
        QVERIFY(KTImage::path(QString()).isEmpty());
        // A picture measured before anyone asked for its icon: the icon made afterwards is
        // the one kept for the name, and is known as that picture's.
        const QString measured = QStringLiteral("image_refresh");
        const QSize size = KTImage::naturalSize(measured);
        QVERIFY(!size.isEmpty());
        const QIcon icon = KTImage::named(measured);
        QVERIFY(!icon.isNull());
        // Equal cache keys show that the second lookup returns the stored icon rather than
        // building a new one.
        QCOMPARE(KTImage::named(measured).cacheKey(), icon.cacheKey());
        // The icon overload maps the icon back to its picture, giving the size measured before.
        QCOMPARE(KTImage::naturalSize(icon), size);

        // The image is scaled proportionally and centred: a wide button shows it in the middle
        // and leaves its sides clear.
        QWidget host;
        host.resize(400, 100);
        KTButton button(&host);
        button.setImage(KTImage::named(QStringLiteral("image_alert_confirm_normal")));
        button.setGeometry(0, 0, 400, 50);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage shot = button.grab().toImage();
        const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        QVERIFY(middle.red() > 200 && middle.green() > 120 && middle.blue() < 100); // warm orange
        // Five pixels from the left edge the 400 px wide button shows no image, because the
        // picture is scaled to the 50 px height and centred. This pixel must therefore differ from
        // the centre one.
        QVERIFY(shot.pixelColor(5, 25) != middle);
    }
};

HV_TEST_MAIN(TestButtons)
#include "tst_buttons.moc"
