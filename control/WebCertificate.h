#pragma once

#include "krt/KrtHttpService.h"
#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebControl {

class WebControl;

// The certificate object a control hands to its host. It reads its own copy of a record, with
// every field terminated within its room, so that a record the control forgets or replaces
// (next load, reload, history step) is never read through it. The control keeps one object,
// refreshes it on each request of the host and deletes it with itself.
class WebCertificate final : public ICert, public WMM::PlatformAllocator {
public:
    explicit WebCertificate(WebControl*);

    // Takes a fresh copy of the control's current record (none when it has none).
    void refresh();

    int32_t getCertiSerialNumber(const char** out) override;
    int32_t getCertiSigAlgorithm(const char** out) override;
    int32_t getCertiValidityFrom(const char** out) override;
    int32_t getCertiValidityTo(const char** out) override;
    int32_t getCertiSubject(const char** out) override;
    int32_t getCertiIssuer(const char** out) override;
    int32_t getCertiPublicKey(const char** out) override;
    int32_t getCertiFingerPrint(const char** out) override;
    int32_t getCertiTitle(const char** out) override;
    int32_t setCurrentCertiInfo(const void* record) override;

    bool hasRecord() const { return m_hasRecord; }

private:
    void copyRecord(const void*);
    int32_t field(const char* getter, const char* text, const char** out) const;

    WebControl* m_control;
    CertificateRecord m_record;
    bool m_hasRecord { false };
};

} // namespace WebControl
