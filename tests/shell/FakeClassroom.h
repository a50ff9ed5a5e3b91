/*
 * Provides a test double for XYLinkUtil's delegate that acts like the classroom and records what
 * it is told. On each roster change it marks pids found in teacherPids as speakers and sizes them,
 * then keeps the list. Every callback is logged as text in events; the microphone callbacks also
 * log the SDK's mute state at the moment they arrive. note() clears allOnGuiThread if any callback
 * runs off the application thread. Free helpers build roster infos with fixed pids and pull pids
 * or changeMicState arguments back out for comparison.
 */
#pragma once

#include "shell/KTRange.h"
#include "shell/XYLinkUtilDelegate.h"

#include <XYLinkSDK/XYLinkSDKScript.h>

#include <QSet>
#include <QThread>
#include <QtTest>

// Lets QCOMPARE print a KTRange as "{location, length}" when a comparison fails, instead of
// printing nothing useful.
inline char *toString(const KTRange &range)
{
    return QTest::toString(QStringLiteral("{%1, %2}").arg(range.location).arg(range.length));
}

// A stand-in for the live classroom as XYLinkUtil's delegate, and rosters to feed it.
namespace fakeclassroom {

// roster() gives these pids to the teacher and the content sender; students start at 100, so the
// three kinds never share a pid.
inline constexpr qint64 TeacherPid = 1;
inline constexpr qint64 ContentPid = 2;

// Stands in for the live classroom: marks and sizes the roster as the classroom does and notes
// everything it hears, with the microphone state at the moment it hears it.
class FakeClassroom : public XYLinkUtilDelegate {
public:
    // Holds TeacherPid by default; a test can add pids so that other participants are also treated
    // as teachers in rosterChanged().
    QSet<qint64> teacherPids{TeacherPid};
    // Returned by obtainUpPlatformPlayerId(), which also counts each call in playerIdQuestions.
    qint64 playerId = 0;
    bool answersMicrophoneDisabled = false;

    QStringList events;
    QList<QList<KTVideoModelPtr>> rosters;
    QList<QList<KTVideoModelPtr>> streams;
    int playerIdQuestions = 0;
    // Once note() clears this it is never set back, so one callback off the GUI thread fails the
    // whole run.
    bool allOnGuiThread = true;

    void detectionFinished() override { note(QStringLiteral("detection")); }
    void rosterChanged(const QList<KTVideoModelPtr> &models) override
    {
        // Models are marked and sized before they are stored, so rosters holds them as the
        // delegate left them: teacher 1280x720, everyone else 640x360.
        for (const KTVideoModelPtr &model : models) {
            const bool teacher = teacherPids.contains(model->participantId());
            model->setIsSpeaker(teacher);
            model->setWidth(teacher ? 1280 : 640);
            model->setHeight(teacher ? 720 : 360);
        }
        rosters << models;
        note(QStringLiteral("roster %1").arg(models.size()));
    }
    void videoStreamChanged(const QList<KTVideoModelPtr> &models) override
    {
        streams << models;
        note(QStringLiteral("streams %1").arg(models.size()));
    }
    void microphoneMuted(bool muted) override
    {
        // micState() asks the SDK at the time of the callback, so the entry shows whether the SDK
        // had already changed state when it notified.
        note(QStringLiteral("muted %1 %2").arg(muted).arg(micState()));
    }
    void microphoneDisabled(bool disabled) override
    {
        note(QStringLiteral("disabled %1 %2").arg(disabled).arg(micState()));
    }
    bool respondsToMicrophoneDisabled() const override { return answersMicrophoneDisabled; }
    void courseOver() override { note(QStringLiteral("courseOver")); }
    qint64 obtainUpPlatformPlayerId() override
    {
        ++playerIdQuestions;
        return playerId;
    }

private:
    // Static because it reads only the shared SDK instance and no member state.
    static QString micState()
    {
        return XYLinkSDK::sharedXYLinkSDK()->micIsMuted() ? QStringLiteral("(mic muted)")
                                                           : QStringLiteral("(mic open)");
    }
    void note(const QString &event)
    {
        if (QThread::currentThread() != qApp->thread())
            allOnGuiThread = false;
        events << event;
    }
};

// A classroom that is a widget, as the real one is.
class WidgetClassroom : public QObject, public FakeClassroom {
};

inline XYLinkSDKRosterElement element(qint64 pid, const QString &alias, const QString &deviceId)
{
    return {pid, alias, deviceId};
}

inline XYLinkSDKRosterElement student(int index)
{
    // For example, student(3) gives pid 103, alias "S3" and device "dev-3".
    return element(100 + index, QStringLiteral("S%1").arg(index), QStringLiteral("dev-%1").arg(index));
}

// `students` others, optionally preceded by the teacher and the content sender.
inline XYLinkSDKRosterInfo roster(int students, bool teacher = false, bool content = false)
{
    // Elements are appended in a fixed order: teacher, then content sender, then students.
    // roster(2, true, true) gives pids 1, 2, 100, 101 with contentSenderPid 2.
    XYLinkSDKRosterInfo info;
    if (teacher)
        info.elements << element(TeacherPid, QStringLiteral("T"), QStringLiteral("teacher-dev"));
    if (content) {
        info.elements << element(ContentPid, QStringLiteral("C"), QStringLiteral("screen-dev"));
        info.contentSenderPid = ContentPid;
    }
    for (int i = 0; i < students; ++i)
        info.elements << student(i);
    return info;
}

inline QList<qint64> pidsOf(const QList<KTVideoModelPtr> &models)
{
    QList<qint64> pids;
    for (const KTVideoModelPtr &model : models)
        pids << model->participantId();
    return pids;
}

inline QList<qint64> pidsOf(const XYLinkSDKCustomLayoutInfo &layout)
{
    QList<qint64> pids;
    for (const XYLinkSDKCustomLayoutElement &e : layout.elements)
        pids << e.participantId;
    return pids;
}

// Uses the same 100 + index rule as student(), so studentPids({0, 2}) gives {100, 102} to compare
// against pidsOf().
inline QList<qint64> studentPids(const QList<int> &indices)
{
    QList<qint64> pids;
    for (const int i : indices)
        pids << 100 + i;
    return pids;
}

inline QList<int> changeMicStates()
{
    QList<int> states;
    for (const XYLinkSDKScript::RecordedCall &call : XYLinkSDKScript::recordedCalls(QStringLiteral("changeMicState")))
        states << call.arguments.value(0).toInt();
    return states;
}

} // namespace fakeclassroom
