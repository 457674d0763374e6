/*
 * The five texts of an authentication question: the third is the user name, the fourth the
 * password.
 */
#ifndef URILOADER_CHANNEL_AUTH_INFORMATION_H
#define URILOADER_CHANNEL_AUTH_INFORMATION_H

#include "qvb/URILoader.h"

#include <string>

namespace URILoader {

class ChannelAuthInformation : public IAuthInformation {
public:
    ChannelAuthInformation(const char* userName, const char* password);
    ~ChannelAuthInformation() override;

    int32_t GetFirstText(char** out) override;
    int32_t GetSecondText(char** out) override;
    int32_t GetUserName(char** out) override;
    int32_t SetUserName(const char* userName) override;
    int32_t GetPassword(char** out) override;
    int32_t SetPassword(const char* password) override;
    int32_t GetFifthText(char** out) override;
    int32_t SetFifthText(const char* text) override;

private:
    std::string m_first;
    std::string m_second;
    std::string m_userName;
    std::string m_password;
    std::string m_fifth;
};

} // namespace URILoader

#endif
