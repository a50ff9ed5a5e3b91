#include "HvTest.h"
#include "KTScreensModule.h"
#include "shell/KTBaseViewController.h"

extern "C" void harborvale_register_screens();

// The client points every kind the module names at the module and, once it is loaded, makes
// each through what the module's entry point registered: a kind left out would open nothing.
class TestScreensModule : public QObject {
    Q_OBJECT
private slots:
    void entryPointRegistersEveryKindItNames()
    {
        for (KTLessonScreenFactory::Screen screen : KTScreensModule::kScreens)
            KTLessonScreenFactory::registerScreen(screen, {});
        harborvale_register_screens();
        for (KTLessonScreenFactory::Screen screen : KTScreensModule::kScreens)
            QVERIFY2(KTLessonScreenFactory::registeredMaker(screen), qPrintable(QString::number(int(screen))));
        // The personal centre belongs to the start, not to the module.
        QVERIFY(!KTLessonScreenFactory::registeredMaker(KTLessonScreenFactory::Screen::Personal));

        KTLessonScreenFactory factory;
        std::unique_ptr<KTBaseViewController> feedback(factory.makeFeedbackScreen());
        QVERIFY(feedback);
        QCOMPARE(feedback->metaObject()->className(), "KTFbOpitionViewController");
    }
};

HV_TEST_MAIN(TestScreensModule)
#include "tst_screensmodule.moc"
