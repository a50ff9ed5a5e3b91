/*
 * Checks KTLanguageSwitchView, shown inside a real window, with its buttons indexed by language
 * code: 0 is Chinese, 1 is Japanese and 2 is English. The bold name marks the current language. A
 * click on another name stores it under the "language" preference, sets it on KTLanguageManager
 * and reports it to the delegate. The box, fonts and button heights follow the switch's height.
 * init resets the shared preference, system languages, bundle cache and manager, and each test
 * sets its language before makeSwitch builds the view.
 */
#include "HvTest.h"
#include "platform/KTPreferences.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"
#include "timetable/KTLanguageSwitchView.h"
#include "timetable/KTLanguageSwitchViewDelegate.h"

#include <QPushButton>

namespace {

// Records every code passed to languageChanged, in order, so a test can tell one notification from
// none or several.
struct Listener : KTLanguageSwitchViewDelegate {
    QList<quint64> heard;
    void languageChanged(quint64 language) override { heard << language; }
};

} // namespace

// The header's language switch: which name is bold, what a click stores and tells, and how
// the names scale with the switch.
class TestLanguageSwitch : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> m_window;
    KTLanguageSwitchView *m_switch = nullptr;
    // A member of the test object, so the pointer given to each new switch as its delegate stays
    // valid for the switch's whole life.
    Listener m_listener;

    // A process-wide singleton shared by every test, which is why init removes the "language" key
    // each time.
    KTPreferences &prefs() { return KTPreferences::sharedInstance(); }

    // Builds a fresh window and switch, 200 wide and of the given height. It then polls until the
    // box exists and has taken that height, because layout happens only after the window is
    // exposed.
    void makeSwitch(int height = 20)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 100);
        m_switch = KTBaseView::create<KTLanguageSwitchView>();
        m_switch->setDelegate(&m_listener);
        m_switch->setParent(m_window.get());
        m_switch->setGeometry(10, 10, 200, height);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_switch->box() && m_switch->box()->height() == height);
    }

    // The button's index in buttonArray is the language code itself, so button(2) is the English
    // name.
    QPushButton *button(quint64 code) const { return m_switch->buttonArray().at(int(code)); }

    // The bold names, by code.
    QList<quint64> boldNames() const
    {
        // Codes of the bold buttons in ascending order; a correct switch gives exactly one.
        QList<quint64> bold;
        for (int i = 0; i < m_switch->buttonArray().size(); ++i)
            if (m_switch->buttonArray().at(i)->font().bold())
                bold << quint64(i);
        return bold;
    }

private slots:
    void init()
    {
        // Removing the stored choice and faking an "en-US" system makes English the default unless
        // a test overrides it. The cache clear and manager reset make both re-read that state.
        prefs().remove(QStringLiteral("language"));
        KTLanguageManager::setSystemLanguagesProvider([] { return QStringList{QStringLiteral("en-US")}; });
        KTBundle::clearCache();
        KTLanguageManager::sharedInstance().resetForTesting();
        m_listener.heard.clear();
    }
    void cleanup()
    {
        // Destroying the window also destroys the switch parented to it; the faked language
        // provider is then removed.
        m_window.reset();
        KTLanguageManager::setSystemLanguagesProvider(nullptr);
    }

    void namesInOrderWithSeparators()
    {
        makeSwitch();
        QCOMPARE(m_switch->buttonArray().size(), 3);
        QCOMPARE(button(0)->text(), QStringLiteral("简体中文"));
        QCOMPARE(button(1)->text(), QStringLiteral("日本語"));
        QCOMPARE(button(2)->text(), QStringLiteral("English"));
        const QList<QWidget *> separators = m_switch->box()->findChildren<QWidget *>(QStringLiteral("separator"));
        QCOMPARE(separators.size(), 2);
        // Left to right: name, "/", name, "/", name, each starting where the one before ends.
        QCOMPARE(button(0)->x(), 0);
        // QRect::right() is x + width - 1, so right() + 1 means the next item touches with no gap.
        // QTRY is used because the separators may be placed after the buttons.
        QTRY_COMPARE(separators.at(0)->x(), button(0)->geometry().right() + 1);
        QCOMPARE(button(1)->x(), separators.at(0)->geometry().right() + 1);
        QCOMPARE(separators.at(1)->x(), button(1)->geometry().right() + 1);
        QCOMPARE(button(2)->x(), separators.at(1)->geometry().right() + 1);
    }

    void followsTheSystemWithoutStoringIt()
    {
        // The manager is reset again after changing the provider so it picks up "ja-JP", which is
        // code 1.
        KTLanguageManager::setSystemLanguagesProvider([] { return QStringList{QStringLiteral("ja-JP")}; });
        KTLanguageManager::sharedInstance().resetForTesting();
        makeSwitch();
        QCOMPARE(m_switch->language(), quint64(1));
        QTRY_COMPARE(boldNames(), QList<quint64>{1});
        // Following the system language must neither write the preference nor notify the delegate.
        QVERIFY(!prefs().contains(QStringLiteral("language")));
        QVERIFY(m_listener.heard.isEmpty());
    }

    void clickingTheBoldNameDoesNothing()
    {
        // The key is removed after the language is set, so any value found later could only have
        // come from the click.
        KTLanguageManager::sharedInstance().setCurrentLanguage(0);
        prefs().remove(QStringLiteral("language"));
        makeSwitch();
        QTest::mouseClick(button(0), Qt::LeftButton);
        QVERIFY(m_listener.heard.isEmpty());
        QVERIFY(!prefs().contains(QStringLiteral("language")));
        QCOMPARE(boldNames(), QList<quint64>{0});
    }

    void clickingAnotherNameStoresAndTells_data()
    {
        QTest::addColumn<quint64>("from");
        QTest::addColumn<quint64>("clicked");
        // Each row starts from a different language and clicks a different one, so every language
        // is once the target.
        QTest::newRow("English over Chinese") << quint64(0) << quint64(2);
        QTest::newRow("Japanese over English") << quint64(2) << quint64(1);
        QTest::newRow("Chinese over Japanese") << quint64(1) << quint64(0);
    }
    void clickingAnotherNameStoresAndTells()
    {
        QFETCH(quint64, from);
        QFETCH(quint64, clicked);
        KTLanguageManager::sharedInstance().setCurrentLanguage(uint(from));
        makeSwitch();
        QTRY_COMPARE(boldNames(), QList<quint64>{from});
        QTest::mouseClick(button(clicked), Qt::LeftButton);
        // Exactly one notification, carrying the clicked code.
        QCOMPARE(m_listener.heard, QList<quint64>{clicked});
        QCOMPARE(m_switch->language(), clicked);
        QCOMPARE(prefs().value(QStringLiteral("language")).toUInt(), uint(clicked));
        QCOMPARE(KTLanguageManager::sharedInstance().currentLanguage(), uint(clicked));
        QTRY_COMPARE(boldNames(), QList<quint64>{clicked});
        // The names keep their order and their languages.
        QCOMPARE(button(2)->text(), QStringLiteral("English"));
    }

    void namesScaleWithTheSwitch_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("20") << 20;
        QTest::newRow("40") << 40;
    }
    void namesScaleWithTheSwitch()
    {
        QFETCH(int, height);
        KTLanguageManager::sharedInstance().setCurrentLanguage(2);
        // Built at height 10 and then resized, so the checks cover rescaling on resize rather than
        // only the size at creation.
        makeSwitch(10);
        m_switch->setGeometry(10, 10, 400, height);
        QWidget *box = m_switch->box();
        QTRY_COMPARE(box->height(), height);
        // Box width is 8.4 × height: 20 gives 168 and 40 gives 336. Both fit in the 400-wide
        // switch, and the box is centred in it.
        QCOMPARE(box->width(), qRound(8.4 * height));
        QCOMPARE(box->geometry().center().x(), m_switch->rect().center().x());
        // The bold name uses 0.61 × height (20 → 12, 40 → qRound(24.4) = 24), while plain names
        // use 0.56 × height (20 → qRound(11.2) = 11, 40 → 22).
        QTRY_COMPARE(button(2)->font().pixelSize(), qRound(0.61 * height));
        QVERIFY(button(2)->font().bold());
        QCOMPARE(button(0)->font().pixelSize(), qRound(0.56 * height));
        QVERIFY(!button(0)->font().bold());
        // Buttons take the full box height.
        QCOMPARE(button(1)->height(), height);
        // Titles keep their colour.
        QCOMPARE(button(1)->palette().color(QPalette::ButtonText), QColor(82, 82, 82));
    }
};

HV_TEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
