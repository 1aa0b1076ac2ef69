// The exception kinds of the platform.  Every failure the package reports by
// raising is an Exception carrying a UTF-16 message; what() gives it in UTF-8.
#pragma once

#include <exception>
#include <string>

#include "platform/core/Types.h"

namespace kiv {

class Exception : public std::exception {
public:
    explicit Exception(WideString message);
    explicit Exception(const char* utf8Message);
    const WideString& Message() const { return FMessage; }
    void SetMessage(WideString message);
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    WideString FMessage;
    std::string FUtf8;
};

#define KIV_EXCEPTION(Name, Base)      \
    class Name : public Base {         \
    public:                            \
        using Base::Base;              \
    };

KIV_EXCEPTION(EAbort, Exception)
KIV_EXCEPTION(EConvertError, Exception)
KIV_EXCEPTION(EListError, Exception)
KIV_EXCEPTION(EStringListError, Exception)
KIV_EXCEPTION(EStreamError, Exception)
KIV_EXCEPTION(EReadError, EStreamError)
KIV_EXCEPTION(EWriteError, EStreamError)
KIV_EXCEPTION(EFCreateError, EStreamError)
KIV_EXCEPTION(EFOpenError, EStreamError)
KIV_EXCEPTION(EInvalidOperation, Exception)
KIV_EXCEPTION(EOutOfResources, Exception)
KIV_EXCEPTION(EInvalidGraphic, Exception)
KIV_EXCEPTION(EInvalidGraphicOperation, Exception)
KIV_EXCEPTION(EInvalidArgument, Exception)
KIV_EXCEPTION(EIntError, Exception)
KIV_EXCEPTION(EDivByZero, EIntError)
KIV_EXCEPTION(ERangeError, EIntError)
KIV_EXCEPTION(EIntOverflow, EIntError)
KIV_EXCEPTION(EMathError, Exception)
KIV_EXCEPTION(EZeroDivide, EMathError)
KIV_EXCEPTION(EOverflow, EMathError)
KIV_EXCEPTION(EInvalidOp, EMathError)
KIV_EXCEPTION(EVariantError, Exception)
KIV_EXCEPTION(EVariantTypeCastError, EVariantError)
KIV_EXCEPTION(EOSError, Exception)
KIV_EXCEPTION(EComponentError, Exception)
KIV_EXCEPTION(EFilerError, EStreamError)
KIV_EXCEPTION(EOutOfMemory, Exception)
KIV_EXCEPTION(EIniFileException, Exception)
KIV_EXCEPTION(ERegistryException, Exception)
KIV_EXCEPTION(EThread, Exception)
// OLE containers: an empty container, a bad verb, a damaged object stream,
// and what needs an OLE runtime this platform does not have.
KIV_EXCEPTION(EOleError, Exception)

#undef KIV_EXCEPTION

}  // namespace kiv
