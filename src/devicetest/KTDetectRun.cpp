/*
 * Drives the four device checks in order, paced both by one timer per row set at start and by the
 * outcomes themselves. A generation counter stamps every timer and every check callback, so after
 * start or cancel any earlier one returns without touching state. Signals report each row and the
 * end of the run.
 */
#include "KTDetectRun.h"

#include "KTSpeakerCheck.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTDispatch.h"
#include "platform/KTReachability.h"

#include <QTcpSocket>
#include <memory>

KTDetectRun::KTDetectRun(QObject *parent) : QObject(parent)
{
}

bool KTDetectRun::start()
{
    if (m_running)
        return false;
    m_running = true;
    ++m_generation;
    m_due = 0;
    m_next = 0;
    m_checking = false;
    m_outcomes.fill(std::nullopt);
    emit runStarted();
    const quint64 generation = m_generation;
    for (int row = 0; row < kRowCount; ++row) {
        // Row k's timer fires at (k + 1) × 500 ms, so the network row is due at 0.5 s and the
        // camera row at 2 s.
        KTDispatch::afterOnClock(kStepMs * (row + 1), this, [this, generation, row] {
            if (generation == m_generation)
                tick(row);
        });
    }
    return true;
}

void KTDetectRun::cancel()
{
    if (!m_running)
        return;
    ++m_generation;
    m_running = false;
    m_checking = false;
}

void KTDetectRun::tick(int row)
{
    // qMax keeps m_due from moving back. For example, if the network check runs from 0.5 s to 1.7
    // s, the ticks at 1.0 s and 1.5 s raise m_due to 3 without starting anything, and the network
    // answer then starts the microphone row at once.
    m_due = qMax(m_due, row + 1);
    startRowIfReady();
}

void KTDetectRun::startRowIfReady()
{
    if (!m_running || m_checking || m_next >= m_due || m_next >= kRowCount)
        return;
    const Row row = Row(m_next);
    m_checking = true;
    emit rowStarted(row);
    const quint64 generation = m_generation;
    check(row, [this, generation, row](bool passed) {
        if (generation != m_generation)
            return;
        m_checking = false;
        m_outcomes[int(row)] = passed;
        ++m_next;
        const bool last = row == Row::Camera;
        // Cleared before the signals, so listeners of rowFinished and runFinished already see
        // isRunning() as false and can call start().
        if (last)
            m_running = false;
        emit rowFinished(row, passed);
        if (last)
            emit runFinished();
        else
            startRowIfReady();
    });
}

void KTDetectRun::check(Row row, std::function<void(bool)> answer)
{
    using Status = KTCaptureAccess::Status;
    switch (row) {
    case Row::Network:
        checkNetwork(std::move(answer));
        return;
    case Row::Microphone:
    case Row::Camera:
        // Only a device we have the rights to passes; a missing one fails. The camera is not
        // opened for this, so its light stays off and a camera in use elsewhere still passes.
        KTCaptureAccess::requestStatus(
            row == Row::Camera ? KTCaptureAccess::Device::Camera : KTCaptureAccess::Device::Microphone, this,
            [answer](Status status) { answer(status == Status::Granted); });
        return;
    case Row::Speaker:
        KTSpeakerCheck::check(this, std::move(answer));
        return;
    }
}

void KTDetectRun::checkNetwork(std::function<void(bool)> answer)
{
    KTReachability &reach = KTReachability::sharedInstance();
    if (reach.override()) {
        const bool reachable = *reach.override();
        // Answered through the dispatch queue even when the result is known at once, so the answer
        // never runs inside check() before startRowIfReady has returned.
        KTDispatch::async(this, [answer, reachable] { answer(reachable); });
        return;
    }
    // A fresh probe rather than the cached state, which may be seconds old.
    reach.refresh();
    if (!reach.isProbing()) {
        const bool reachable = reach.isReachable();
        KTDispatch::async(this, [answer, reachable] { answer(reachable); });
        return;
    }
    // The slot disconnects itself on the first probe, so later probes do not answer this row
    // again; the shared pointer lets the slot hold its own connection.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&reach, &KTReachability::probeFinished, this, [answer, connection](bool reachable) {
        QObject::disconnect(*connection);
        answer(reachable);
    });
}
