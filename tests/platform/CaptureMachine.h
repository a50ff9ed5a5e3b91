#pragma once

#include "platform/KTCaptureAccess.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sys/stat.h>

// A computer of the test's making for the capture-access judgement: device nodes in a folder
// of their own, the rights the process has to each, and what the media layer and the sound
// server offer. A node held by another program is a pipe without a writer, so anything that
// opened it to look would wait for ever instead of answering.
class CaptureMachine {
public:
    enum class Node { Usable, NoRights, Held };

    ~CaptureMachine() { KTCaptureAccess::setSourcesForTesting(std::nullopt); }

    // A node "video0" and the like in the device folder.
    bool addNode(const QString &name, Node node)
    {
        const QString path = m_dir.filePath(name);
        if (node == Node::Held) {
            if (::mkfifo(QFile::encodeName(path).constData(), 0660) != 0)
                return false;
        } else {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        m_usable.insert(path, node != Node::NoRights);
        return true;
    }

    // "nodes" of the form "video0=usable", "video1=none" or "video2=held".
    bool addNodes(const QStringList &nodes)
    {
        for (const QString &entry : nodes) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            const QString state = entry.section(QLatin1Char('='), 1);
            const Node node = state == QLatin1String("none") ? Node::NoRights
                            : state == QLatin1String("held") ? Node::Held
                                                             : Node::Usable;
            if (!addNode(name, node))
                return false;
        }
        return true;
    }

    // The path of a node of the device folder.
    QString node(const QString &name) const { return m_dir.filePath(name); }

    // The media layer's cameras, default first: names of nodes in the device folder stand for
    // their paths; anything else is an id of its own.
    void offerCameras(const QStringList &cameras)
    {
        m_cameras.clear();
        for (const QString &camera : cameras)
            m_cameras << (m_usable.contains(node(camera)) ? node(camera) : camera);
    }
    void offerMicrophones(const QStringList &microphones) { m_microphones = microphones; }

    KTCaptureAccess::Sources sources() const
    {
        KTCaptureAccess::Sources s;
        s.cameras = [cameras = m_cameras] { return cameras; };
        s.microphones = [microphones = m_microphones] { return microphones; };
        s.deviceDirectory = m_dir.path();
        s.mayUse = [usable = m_usable](const QString &path) { return usable.value(path, false); };
        return s;
    }

    // Makes this computer the one every capture-access request judges.
    void install() const { KTCaptureAccess::setSourcesForTesting(sources()); }

private:
    QTemporaryDir m_dir;
    QHash<QString, bool> m_usable;
    QStringList m_cameras;
    QStringList m_microphones;
};

// A desktop of the test's making for opening the settings pages: the XDG_CURRENT_DESKTOP it
// names, a PATH holding nothing but (when installed) a GNOME settings program, and the
// commands that would have been started. Everything is put back when it goes.
class SettingsDesktop {
public:
    SettingsDesktop(const QByteArray &desktop, bool settingsInstalled)
        : m_savedDesktop(qgetenv("XDG_CURRENT_DESKTOP")), m_savedPath(qgetenv("PATH"))
    {
        if (settingsInstalled) {
            QFile program(m_bin.filePath(QStringLiteral("gnome-control-center")));
            if (program.open(QIODevice::WriteOnly)) {
                program.write("#!/bin/sh\n");
                program.close();
                program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
            }
        }
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        qputenv("PATH", m_bin.path().toUtf8());
        KTCaptureAccess::setLauncherForTesting([this](const KTCaptureAccess::Command &command) {
            m_started << command;
            return true;
        });
    }
    ~SettingsDesktop()
    {
        KTCaptureAccess::setLauncherForTesting({});
        qputenv("XDG_CURRENT_DESKTOP", m_savedDesktop);
        qputenv("PATH", m_savedPath);
    }
    SettingsDesktop(const SettingsDesktop &) = delete;
    SettingsDesktop &operator=(const SettingsDesktop &) = delete;

    const QList<KTCaptureAccess::Command> &started() const { return m_started; }

private:
    QTemporaryDir m_bin;
    QByteArray m_savedDesktop;
    QByteArray m_savedPath;
    QList<KTCaptureAccess::Command> m_started;
};
