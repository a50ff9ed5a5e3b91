#pragma once

// Told by the update offer sheet that the student chose to update; presents the download.
class KTPresentUpdateInfoViewControllerDelegate {
public:
    virtual ~KTPresentUpdateInfoViewControllerDelegate() = default;
    virtual void presentUpdateView() = 0;
};
