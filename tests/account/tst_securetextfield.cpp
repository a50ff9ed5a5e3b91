/*
 * Tests a password field that stacks a plain and a masked line edit over the same content rect and
 * shows one at a time. The tests check that text carries across each toggle and that the delegate
 * hears edits, Return and Tab. They also check where the focus ends up. init builds a fresh window
 * per test holding the field followed by a plain line edit, attaches a recording delegate and
 * waits for the window to become active. cleanup tears these down in reverse.
 */
#include "HvTest.h"
#include "account/KTSecureTextField.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Records what the field reports; optionally moves the focus on Tab itself.
class RecordingDelegate : public QObject, public KTSecureTextFieldDelegate {
public:
    // Each report is appended in arrival order: "change:" plus the full text, "return", or "tab".
    QStringList events;
    // When set, the Tab report moves the focus here itself, so a test can check that the field
    // does not then move it again.
    QWidget *focusOnTab = nullptr;

    void textField(KTSecureTextField *, const QString &text) override { events << QStringLiteral("change:") + text; }
    void editFinished() override { events << QStringLiteral("return"); }
    void tabTextField(KTSecureTextField *) override
    {
        events << QStringLiteral("tab");
        if (focusOnTab)
            focusOnTab->setFocus();
    }
};

} // namespace

class TestSecureTextField : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // The field and the trailing edit are reparented to the window by the layout, so these
    // pointers turn null once cleanup destroys the window.
    QPointer<KTSecureTextField> m_field;
    QPointer<QLineEdit> m_after; // the next widget in the focus chain
    std::unique_ptr<RecordingDelegate> m_delegate;

    // Answers whichever inner edit secureTextEntry says is shown, so input goes where a user would
    // type.
    QLineEdit *visibleField() const
    {
        return m_field->secureTextEntry() ? m_field->secureTextField() : m_field->normalTextField();
    }

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_field = KTBaseView::create<KTSecureTextField>();
        layout->addWidget(m_field);
        m_after = new QLineEdit;
        layout->addWidget(m_after);
        m_delegate = std::make_unique<RecordingDelegate>();
        m_field->setDelegate(m_delegate.get());
        m_window->resize(300, 100);
        m_window->show();
        // Key clicks and focus checks need an active window; without this wait, focus assertions
        // could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        // The window, and with it the field, goes first so the field is gone before the delegate
        // it reports to is freed.
        m_window.reset();
        m_delegate.reset();
    }

    void startsShowingWithBothFieldsOnTopOfEachOther()
    {
        QVERIFY(!m_field->secureTextEntry());
        QVERIFY(m_field->normalTextField()->isVisible());
        QVERIFY(!m_field->secureTextField()->isVisible());
        QCOMPARE(m_field->secureTextField()->echoMode(), QLineEdit::Password);
        // Both edits fill the content view's whole rect, so swapping which one is visible does not
        // move anything on screen.
        QCOMPARE(m_field->normalTextField()->geometry(), m_field->contentView()->rect());
        QCOMPARE(m_field->secureTextField()->geometry(), m_field->contentView()->rect());
        m_field->setPlaceholderString(QStringLiteral("Password"));
        QCOMPARE(m_field->secureTextField()->placeholderText(), QStringLiteral("Password"));
        QCOMPARE(m_field->normalTextField()->placeholderText(), QStringLiteral("Password"));
    }

    void textSurvivesShowingAndHiding()
    {
        m_field->setSecureTextEntry(true);
        QVERIFY(m_field->secureTextField()->isVisible());
        QVERIFY(!m_field->normalTextField()->isVisible());
        // Eight characters, so eight change reports; the space is kept as typed.
        QTest::keyClicks(m_field->secureTextField(), QStringLiteral("Se cret1"));
        QCOMPARE(m_field->stringValue(), QStringLiteral("Se cret1"));
        m_field->setSecureTextEntry(false);
        QCOMPARE(m_field->normalTextField()->text(), QStringLiteral("Se cret1"));
        QCOMPARE(m_field->stringValue(), QStringLiteral("Se cret1"));
        // Typed while shown, then hidden again: carried over the other way.
        QTest::keyClicks(m_field->normalTextField(), QStringLiteral("x"));
        m_field->setSecureTextEntry(true);
        QCOMPARE(m_field->stringValue(), QStringLiteral("Se cret1x"));
        // Setting the current state again copies nothing.
        m_field->normalTextField()->setText(QStringLiteral("stale"));
        // The field is already secure here, so the "stale" text in the hidden plain edit is not
        // copied over.
        m_field->setSecureTextEntry(true);
        QCOMPARE(m_field->secureTextField()->text(), QStringLiteral("Se cret1x"));
        // The copies made in code are not edits.
        QCOMPARE(m_delegate->events.size(), 9);
    }

    void setStringValueIsReadBackSilentlyInBothStates()
    {
        m_field->setStringValue(QStringLiteral("Abc123"));
        QCOMPARE(m_field->stringValue(), QStringLiteral("Abc123"));
        m_field->setSecureTextEntry(true);
        QCOMPARE(m_field->stringValue(), QStringLiteral("Abc123"));
        QVERIFY(m_delegate->events.isEmpty());
    }

    void eachKeystrokeReportsTheWholeText()
    {
        m_field->setSecureTextEntry(true);
        QTest::keyClicks(m_field->secureTextField(), QStringLiteral("ab"));
        QTest::keyClick(m_field->secureTextField(), Qt::Key_Backspace);
        QTest::keyClick(m_field->secureTextField(), Qt::Key_Left); // moves, changes nothing
        // a, ab, then Backspace gives a; the Left arrow produces no report.
        QCOMPARE(m_delegate->events, (QStringList{"change:a", "change:ab", "change:a"}));
    }

    void returnAndTabAreReported()
    {
        m_field->becomeFirst();
        QTRY_VERIFY(m_field->normalTextField()->hasFocus());
        QTest::keyClick(m_field->normalTextField(), Qt::Key_Return);
        QCOMPARE(m_delegate->events, QStringList{"return"});
        // Tab is reported once and the focus still moves on as usual.
        QTest::keyClick(m_field->normalTextField(), Qt::Key_Tab);
        QCOMPARE(m_delegate->events, (QStringList{"return", "tab"}));
        // The focus moves through the event loop, hence the retrying check.
        QTRY_VERIFY(m_after->hasFocus());
    }

    void delegateThatMovesTheFocusItselfIsNotOverruled()
    {
        auto *other = new QLineEdit(m_window.get());
        m_window->layout()->addWidget(other);
        other->show();
        m_delegate->focusOnTab = other;
        m_field->setSecureTextEntry(true);
        m_field->becomeFirst();
        QTRY_VERIFY(m_field->secureTextField()->hasFocus());
        QTest::keyClick(m_field->secureTextField(), Qt::Key_Tab);
        // One Tab report only, and the focus stays on the delegate's choice rather than the
        // field's neighbour.
        QCOMPARE(m_delegate->events, QStringList{"tab"});
        QTRY_VERIFY(other->hasFocus());
    }

    void becomeFirstFocusesTheVisibleField()
    {
        m_field->setSecureTextEntry(true);
        m_field->becomeFirst();
        QTRY_VERIFY(m_field->secureTextField()->hasFocus());
        m_after->setFocus();
        m_field->setSecureTextEntry(false);
        m_field->becomeFirst();
        QTRY_VERIFY(m_field->normalTextField()->hasFocus());
        // Flipping while typing keeps the caret in the field.
        m_field->setSecureTextEntry(true);
        // Flipping while the field has focus hands the focus to the newly shown edit.
        QTRY_VERIFY(m_field->secureTextField()->hasFocus());
    }

    void withoutDelegateOrAfterItIsGoneTheFieldStillWorks()
    {
        // The delegate is freed while still set on the field, then cleared explicitly. In both
        // cases typing and Return must still work and stringValue must track the text.
        m_delegate.reset();
        QTest::keyClicks(visibleField(), QStringLiteral("abc"));
        QTest::keyClick(visibleField(), Qt::Key_Return);
        QCOMPARE(m_field->stringValue(), QStringLiteral("abc"));
        m_field->setDelegate(nullptr);
        QTest::keyClicks(visibleField(), QStringLiteral("d"));
        QCOMPARE(m_field->stringValue(), QStringLiteral("abcd"));
    }
};

HV_TEST_MAIN(TestSecureTextField)
#include "tst_securetextfield.moc"
