#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Checks that a downloaded installer carries a valid signature that this computer trusts,
// before anything opens it. The check runs asynchronously; `done` runs once on the GUI
// thread, and not at all when `context` is gone first.
class KTInstallerVerifier {
public:
    enum class Outcome {
        Verified,  // signed by a trusted key and unaltered
        Unsigned,  // no signature, or a file type that carries none
        Rejected,  // signed, but not by a trusted key, or altered after signing
        Error,     // the check itself could not run or gave no answer
    };

    virtual ~KTInstallerVerifier() = default;

    // `filePath` is the file to check; `fileName` the name it will be opened under, which
    // decides its file type.
    virtual void verify(const QString &filePath, const QString &fileName, QObject *context,
                        std::function<void(Outcome)> done) = 0;

    // The verifier the update download uses: debsig-verify with the folders of the settings.
    static std::shared_ptr<KTInstallerVerifier> shared();
    // Tests swap it; null restores the default.
    static void setSharedForTesting(std::shared_ptr<KTInstallerVerifier> verifier);
};
