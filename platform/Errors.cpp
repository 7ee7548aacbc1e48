/*
 * Turns a trapped exception into a number and description: RvError keeps its own, bad_alloc gives
 * 7, anything else 5.
 */
#include "platform/Errors.h"
#include <new>

ErrorInfo errorInfo(const std::exception &e)
{
    if (auto *rv = dynamic_cast<const RvError *>(&e))
        return {rv->number(), rv->description()};
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return {7, QStringLiteral("Out of memory")};
    return {RvError::InvalidProcedureCall, QString::fromLocal8Bit(e.what())};
}
