/*
 * Keeps a private, text-terminated copy of a certificate record and lends its texts to the host.
 * refresh asks the control for its current record and copyRecord takes the copy; the getters then
 * go through field, which hands out a pointer into that copy. Such a pointer lives as long as the
 * object, but the text behind it changes with the next refresh or setCurrentCertiInfo.
 */
#include "control/WebCertificate.h"

#include "control/WebControl.h"
#include "platform/QVBalDebug.h"

#include <cstring>

namespace WebControl {

// copyRecord copies sizeof m_record bytes from a buffer the control allocates with
// KRT_CERTIFICATE_RECORD_SIZE, so a differing size would read past its end or leave fields
// unfilled.
static_assert(sizeof(CertificateRecord) == KRT_CERTIFICATE_RECORD_SIZE, "the platform's certificate record has a fixed size");

WebCertificate::WebCertificate(WebControl* control)
    : m_control(control)
{
    refresh();
}

void WebCertificate::refresh()
{
    // Stays 0 without a control or a record, which copyRecord takes as none and clears the old
    // texts.
    intptr_t record = 0;
    if (m_control)
        m_control->GetCertiData(&record);
    copyRecord(reinterpret_cast<const void*>(record));
}

// Ends a text at the end of its room at the latest.
template <size_t N>
static void terminate(char (&field)[N]) { field[N - 1] = 0; }

// Copies a record (null: none) with each of its texts terminated.
void WebCertificate::copyRecord(const void* record)
{
    m_hasRecord = record;
    if (!record) {
        std::memset(&m_record, 0, sizeof m_record);
        return;
    }
    std::memcpy(&m_record, record, sizeof m_record);
    terminate(m_record.serialNumber);
    terminate(m_record.signatureAlgorithm);
    terminate(m_record.validFrom);
    terminate(m_record.validTo);
    terminate(m_record.subject);
    terminate(m_record.issuer);
    terminate(m_record.publicKey);
    terminate(m_record.fingerprint);
    terminate(m_record.title);
}

int32_t WebCertificate::field(const char* getter, const char* text, const char** out) const
{
    // A null out gives 0 before anything is written. Without a record the caller gets a null text
    // and 0, so 1 means that a text is there.
    if (!out)
        return 0;
    if (!m_hasRecord) {
        *out = nullptr;
        QVBalDebug(QVBAL_TRACE_ERROR, "WebCertificate::%s :pWebCertiInfo is NULL\n", getter);
        return 0;
    }
    *out = text;
    QVBalDebug(QVBAL_TRACE_ERROR, "WebCertificate::%s :Finish. \n", getter);
    return 1;
}

int32_t WebCertificate::getCertiSerialNumber(const char** out) { return field("getCertiSerialNumber", m_record.serialNumber, out); }
int32_t WebCertificate::getCertiSigAlgorithm(const char** out) { return field("getCertiSigAlgorithm", m_record.signatureAlgorithm, out); }
int32_t WebCertificate::getCertiValidityFrom(const char** out) { return field("getCertiValidityFrom", m_record.validFrom, out); }
int32_t WebCertificate::getCertiValidityTo(const char** out) { return field("getCertiValidityTo", m_record.validTo, out); }
int32_t WebCertificate::getCertiSubject(const char** out) { return field("getCertiSubject", m_record.subject, out); }
int32_t WebCertificate::getCertiIssuer(const char** out) { return field("getCertiIssuer", m_record.issuer, out); }
int32_t WebCertificate::getCertiPublicKey(const char** out) { return field("getCertiPublicKey", m_record.publicKey, out); }
int32_t WebCertificate::getCertiFingerPrint(const char** out) { return field("getCertiFingerPrint", m_record.fingerprint, out); }
int32_t WebCertificate::getCertiTitle(const char** out) { return field("getCertiTitle", m_record.title, out); }

int32_t WebCertificate::setCurrentCertiInfo(const void* record)
{
    // The given record, or its absence, holds until the next refresh takes the control's own
    // again; 1 is returned in both cases.
    copyRecord(record);
    if (record)
        QVBalDebug(QVBAL_TRACE_ERROR, "WebCertificate::setCurrentCertiInfo :copy in_CertiData \n");
    else
        QVBalDebug(QVBAL_TRACE_ERROR, "WebCertificate::setCurrentCertiInfo :m_CurrentCertiInfo is NULL\n");
    return 1;
}

} // namespace WebControl
