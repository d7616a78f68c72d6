#pragma once
// What reg says: results on standard output, errors on standard error (UTF-8), questions answered
// on standard input, and the messages of the Windows reg command.
#include <string>

#include "platform/Errors.h"

namespace zel::reg {

void Out(const std::wstring& text);
void Err(const std::wstring& text);

// Asks `question` ("... (Yes/No)?") until the answer is yes or no. No answer (end of input) is no.
bool Confirm(const std::wstring& question);

// Each prints its message and returns the exit code of the outcome.
int Success();                                  // "The operation completed successfully."
int Cancelled();                                // the user answered no (nothing failed: 0)
int Failure(platform::ErrorCode code);          // the message of a registry error code
int SyntaxError(const std::wstring& operation); // "ERROR: Invalid syntax." + where to find usage
int InvalidKeyName(const std::wstring& operation);
int UnavailableRoot(const std::wstring& rootName);
int Message(const std::wstring& error); // "ERROR: " + error

} // namespace zel::reg
