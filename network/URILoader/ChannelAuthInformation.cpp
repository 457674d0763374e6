/*
 * The texts of an authentication question.
 */
#include "network/URILoader/ChannelAuthInformation.h"

#include "network/URILoader/URILoaderText.h"

#include <string.h>

namespace URILoader {

// Keeps the texts of one authentication question in strings of its own, so the caller's buffers
// need not outlive the call. The constructor fills in the user name and password, and the setters
// can replace them. A null pointer becomes empty text, since a std::string cannot be built from
// null.
ChannelAuthInformation::ChannelAuthInformation(const char* userName, const char* password)
    : m_userName(userName ? userName : "")
    , m_password(password ? password : "")
{
}

/* Overwrites the password before the memory goes back. */
ChannelAuthInformation::~ChannelAuthInformation()
{
    if (!m_password.empty())
        memset(&m_password[0], 0, m_password.size());
}

// Neither the constructor nor a setter fills m_first or m_second, so both stay empty.
int32_t ChannelAuthInformation::GetFirstText(char** out)
{
    return copyTextOut(m_first, out);
}

int32_t ChannelAuthInformation::GetSecondText(char** out)
{
    return copyTextOut(m_second, out);
}

int32_t ChannelAuthInformation::GetUserName(char** out)
{
    return copyTextOut(m_userName, out);
}

int32_t ChannelAuthInformation::SetUserName(const char* userName)
{
    m_userName = userName ? userName : "";
    return URILOADER_OK;
}

int32_t ChannelAuthInformation::GetPassword(char** out)
{
    return copyTextOut(m_password, out);
}

int32_t ChannelAuthInformation::SetPassword(const char* password)
{
    // Zeroed before the assignment because that may reuse the buffer: a 4-character password
    // written over a 12-character one would leave the old tail behind the new terminator.
    if (!m_password.empty())
        memset(&m_password[0], 0, m_password.size());
    m_password = password ? password : "";
    return URILOADER_OK;
}

int32_t ChannelAuthInformation::GetFifthText(char** out)
{
    return copyTextOut(m_fifth, out);
}

int32_t ChannelAuthInformation::SetFifthText(const char* text)
{
    m_fifth = text ? text : "";
    return URILOADER_OK;
}

} // namespace URILoader
