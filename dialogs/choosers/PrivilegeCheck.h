#pragma once

// One privilege check of the login family, with its default settings.

#include "pluginhost/clsLogin.h"

namespace lumi {

inline bool privilegeGranted(Privileges p) {
    clsLogin login;
    login.Privilege(p);
    login.LogIn();
    return login.LoginSucceed();
}

}  // namespace lumi
