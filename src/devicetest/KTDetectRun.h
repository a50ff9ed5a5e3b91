#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <optional>

// One run of the device test: the network, microphone, speaker and camera checks in turn.
// Row k is due k × 0.5 s after the run started; it starts when it is due and the row above
// has its outcome, so a slow check delays the rows behind it, which then follow at once. A
// run ends with the camera's outcome. Every check answers asynchronously, so the window never
// waits for one; a run cancelled or destroyed meanwhile hears nothing more.
class KTDetectRun : public QObject {
    Q_OBJECT
public:
    enum class Row { Network = 0, Microphone, Speaker, Camera };
    Q_ENUM(Row)
    static constexpr int kRowCount = 4;
    static constexpr int kStepMs = 500;

    explicit KTDetectRun(QObject *parent = nullptr);

    // Starts a run unless one is going on; false then.
    bool start();
    // Drops the run going on: nothing of it is heard any more.
    void cancel();
    bool isRunning() const { return m_running; }
    // The row's outcome in the last run; none while it is waiting.
    std::optional<bool> outcome(Row row) const { return m_outcomes.at(int(row)); }

signals:
    void runStarted();
    void rowStarted(KTDetectRun::Row row);
    void rowFinished(KTDetectRun::Row row, bool passed);
    void runFinished();

private:
    void tick(int row);
    void startRowIfReady();
    void check(Row row, std::function<void(bool)> answer);
    void checkNetwork(std::function<void(bool)> answer);

    bool m_running = false;
    quint64 m_generation = 0;
    int m_due = 0;        // rows whose time has come
    int m_next = 0;       // the next row to start
    bool m_checking = false;
    std::array<std::optional<bool>, kRowCount> m_outcomes{};
};
