#include "SchoolFixture.h"
#include "shell/AppDelegate.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "timetable/KTDateModel.h"
#include "timetable/KTDateView.h"
#include "timetable/KTDatePickerCollectionView.h"
#include "timetable/KTDatePickerModel.h"
#include "timetable/KTDatePickerViewController.h"
#include "timetable/KTLessonLoader.h"
#include "timetable/KTLessonViewController.h"

#include <QPushButton>

// The month picker is shared by the whole run; the timetable that opened it goes with the main
// window when the student is signed out. A day clicked in the still open picker afterwards
// must reach no one.
class TestPickerSignOut : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;

    int queriesFor(const QDate &day)
    {
        int n = 0;
        for (const fake::HttpRequest &req : m_fixture.sent(kLessonsPath))
            if (req.queryValue(QStringLiteral("begin_time")) == KTLessonLoader::dayBounds(day).beginText)
                ++n;
        return n;
    }

private slots:
    void initTestCase() { KTLessonViewController::registerAsMainRoot(); }

    void cleanupTestCase() { KTMainViewController::setRootFactory({}); }

    void dayChosenAfterSignOutReachesNoOne_data()
    {
        QTest::addColumn<bool>("byUnauthorized");
        QTest::newRow("401") << true;
        QTest::newRow("log-out") << false;
    }
    void dayChosenAfterSignOutReachesNoOne()
    {
        QFETCH(bool, byUnauthorized);
        QVERIFY(m_fixture.start());
        AppDelegate app;
        app.fadeToMain();
        auto *window = qobject_cast<KTMainWindowController *>(app.currentWindowController());
        QVERIFY(window);
        QPointer<KTLessonViewController> timetable =
            qobject_cast<KTLessonViewController *>(window->mainViewController()->rootViewController());
        QVERIFY(timetable);
        QTRY_VERIFY(timetable->isAppeared());
        // The days of its strip, whose lessons and counts it loads.
        QList<QDate> loaded;
        for (const auto &model : timetable->dateView()->models())
            loaded << model->date().date();
        QCOMPARE(loaded.size(), 7);

        KTDatePickerViewController *picker = KTDatePickerViewController::sharedInstance();
        QTest::mouseClick(timetable->dateButton(), Qt::LeftButton);
        QTRY_VERIFY(picker->isPopoverShown());
        QCOMPARE(picker->delegate(), static_cast<KTDatePickerViewControllerDelegate *>(timetable.data()));

        // What a 401 of any request does, and what the personal centre's log-out ends in.
        if (byUnauthorized)
            app.unauthorized();
        else
            app.fadeToEntrance();
        QTRY_VERIFY(qobject_cast<KTEntranceWindowController *>(app.currentWindowController()));
        QTRY_VERIFY(timetable.isNull());
        QCOMPARE(picker->delegate(), nullptr);
        // Whether a popup outlives the change of window is the desktop's choice; where it was
        // closed, it stands open again as it would have stayed.
        if (!picker->isPopoverShown())
            picker->presentAsPopover(nullptr);
        QTRY_VERIFY(picker->isPopoverShown());

        // A day of the shown month that the timetable never loaded.
        const QList<std::shared_ptr<KTDatePickerModel>> cells = picker->pageDayArray();
        int chosen = -1;
        for (int i = 0; i < cells.size() && chosen < 0; ++i) {
            const QDate day = cells.at(i)->date().date();
            if (cells.at(i)->enable() && !loaded.contains(day))
                chosen = i;
        }
        QVERIFY(chosen >= 0);
        const QDate day = cells.at(chosen)->date().date();
        // The picker asks for its own lesson dots on the timetable's path and query, but not
        // on a click: after one, a query for the day and the attachment lists would be the
        // timetable's load.
        KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
        QTRY_COMPARE(client->pendingRequests(), 0);
        m_fixture.rest().clearRequests();
        KTDatePickerCollectionView *grid = picker->collectionView();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->frameForItem(chosen).center());
        QCOMPARE(picker->selectedDate(), cells.at(chosen)->date());
        QTRY_COMPARE(client->pendingRequests(), 0);
        QCOMPARE(queriesFor(day), 0);
        QVERIFY(m_fixture.sent(kPreviewPath).isEmpty());
        QVERIFY(m_fixture.sent(kHomeworkListPath).isEmpty());

        picker->closePopover();
    }
};

HV_TEST_MAIN(TestPickerSignOut)
#include "tst_pickersignout.moc"
