/*
 * Shortens an MD5 digest to nine characters, dropping all but its first eight digits.
 */
#include "pluginhost/users/EncodePassword.h"

#include "platform/Md5.h"
#include "platform/Text.h"

namespace lumi {

std::string EncodePassword(const std::string& password) {
    std::string d = toUpper(MD5String(password));
    return d.substr(0, 4) + "-" + d.substr(4, 4);
}

}  // namespace lumi
