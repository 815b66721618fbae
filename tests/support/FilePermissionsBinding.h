// SPDX-License-Identifier: GPL-3.0-or-later
// Makes file permissions bind the calling thread while the object lives, even as root: a root
// thread gives up, for that time, the capabilities that let it read, write and search past
// them (its effective set only, so they come back afterwards). For a test that a file or
// folder without permission is reported. Other threads keep their rights. Test thread.
#pragma once

#include <linux/capability.h>

class FilePermissionsBinding {
public:
    FilePermissionsBinding();
    ~FilePermissionsBinding(); // gives a root thread its capabilities back
    FilePermissionsBinding(const FilePermissionsBinding&) = delete;
    FilePermissionsBinding& operator=(const FilePermissionsBinding&) = delete;

    // Whether permissions now bind this thread (false when a root thread could not give up
    // its capabilities).
    bool isActive() const { return active_; }

private:
    bool active_ = false;
    bool lowered_ = false;
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
};
