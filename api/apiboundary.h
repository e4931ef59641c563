#pragma once

// The exported functions never throw: an exception from the framework (a reply without an
// argument that is required, an allocation failure) becomes the last error and the failure value.

#include "api/lasterror.h"

#include "evk/evkcommon/evkerror.h"

#include <exception>
#include <new>

template <class Result, class Body>
Result NoThrow(Result failure, Body&& body)
{
    try {
        return body();
    } catch (const EVKError& error) {
        LastError::Set(QString(error));
    } catch (const std::bad_alloc&) {
        LastError::Set(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        LastError::Set(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        LastError::Set(QStringLiteral("Unexpected error"));
    }
    return failure;
}

// The same for functions without a result.
template <class Body>
void NoThrowVoid(Body&& body)
{
    NoThrow(0, [&] {
        body();
        return 0;
    });
}
