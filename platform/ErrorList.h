// The one list of the Windows error codes this system produces, logs or explains. Errors.h makes
// the err:: constants from it and Errors.cpp the name and text lookups, so a code is added here and
// nowhere else. No include guard: the includer defines ZEL_ERROR(constant, value, name, message,
// brief, registryBrief, registryMessage) and includes this file where it wants the rows.
//
//   message          the system's text for the code, as FormatMessage gives it
//   brief            a few words for "error 2 (file not found)"; empty: none
//   registryBrief    the few words when a registry call failed, where they differ from brief
//   registryMessage  the reg tool's sentence, where it differs from message
// clang-format off
ZEL_ERROR(kSuccess, 0, "ERROR_SUCCESS", L"The operation completed successfully.", L"", L"", L"")
ZEL_ERROR(kInvalidFunction, 1, "ERROR_INVALID_FUNCTION", L"Incorrect function.", L"incorrect function", L"", L"")
ZEL_ERROR(kFileNotFound, 2, "ERROR_FILE_NOT_FOUND", L"The system cannot find the file specified.", L"file not found", L"not found", L"The system was unable to find the specified registry key or value.")
ZEL_ERROR(kPathNotFound, 3, "ERROR_PATH_NOT_FOUND", L"The system cannot find the path specified.", L"path not found", L"", L"")
ZEL_ERROR(kTooManyOpenFiles, 4, "ERROR_TOO_MANY_OPEN_FILES", L"The system cannot open the file.", L"too many open files", L"", L"")
ZEL_ERROR(kAccessDenied, 5, "ERROR_ACCESS_DENIED", L"Access is denied.", L"access denied", L"", L"")
ZEL_ERROR(kInvalidHandle, 6, "ERROR_INVALID_HANDLE", L"The handle is invalid.", L"invalid handle", L"", L"")
ZEL_ERROR(kNotEnoughMemory, 8, "ERROR_NOT_ENOUGH_MEMORY", L"Not enough memory resources are available to process this command.", L"not enough memory", L"", L"")
ZEL_ERROR(kBadFormat, 11, "ERROR_BAD_FORMAT", L"An attempt was made to load a program with an incorrect format.", L"bad format", L"", L"")
ZEL_ERROR(kInvalidData, 13, "ERROR_INVALID_DATA", L"The data is invalid.", L"invalid data", L"", L"")
ZEL_ERROR(kNotSameDevice, 17, "ERROR_NOT_SAME_DEVICE", L"The system cannot move the file to a different disk drive.", L"not the same drive", L"", L"")
ZEL_ERROR(kNoMoreFiles, 18, "ERROR_NO_MORE_FILES", L"There are no more files.", L"no more files", L"", L"")
ZEL_ERROR(kWriteFault, 29, "ERROR_WRITE_FAULT", L"The system cannot write to the specified device.", L"write fault", L"", L"")
ZEL_ERROR(kReadFault, 30, "ERROR_READ_FAULT", L"The system cannot read from the specified device.", L"read fault", L"", L"")
ZEL_ERROR(kGenFailure, 31, "ERROR_GEN_FAILURE", L"A device attached to the system is not functioning.", L"device failure", L"", L"")
ZEL_ERROR(kSharingViolation, 32, "ERROR_SHARING_VIOLATION", L"The process cannot access the file because it is being used by another process.", L"in use by another process", L"", L"")
ZEL_ERROR(kLockViolation, 33, "ERROR_LOCK_VIOLATION", L"The process cannot access the file because another process has locked a portion of the file.", L"locked by another process", L"", L"")
ZEL_ERROR(kHandleEof, 38, "ERROR_HANDLE_EOF", L"Reached the end of the file.", L"end of file", L"", L"")
ZEL_ERROR(kNotSupported, 50, "ERROR_NOT_SUPPORTED", L"The request is not supported.", L"not supported", L"", L"")
ZEL_ERROR(kBadNetPath, 53, "ERROR_BAD_NETPATH", L"The network path was not found.", L"network path not found", L"", L"")
ZEL_ERROR(kNetworkAccessDenied, 65, "ERROR_NETWORK_ACCESS_DENIED", L"Network access is denied.", L"network access denied", L"", L"")
ZEL_ERROR(kBadNetName, 67, "ERROR_BAD_NET_NAME", L"The network name cannot be found.", L"network name not found", L"", L"")
ZEL_ERROR(kFileExists, 80, "ERROR_FILE_EXISTS", L"The file exists.", L"file exists", L"", L"")
ZEL_ERROR(kInvalidPassword, 86, "ERROR_INVALID_PASSWORD", L"The specified network password is not correct.", L"wrong password", L"", L"")
ZEL_ERROR(kInvalidParameter, 87, "ERROR_INVALID_PARAMETER", L"The parameter is incorrect.", L"invalid parameter", L"a name is too long", L"")
ZEL_ERROR(kDiskFull, 112, "ERROR_DISK_FULL", L"There is not enough space on the disk.", L"disk full", L"", L"")
ZEL_ERROR(kInsufficientBuffer, 122, "ERROR_INSUFFICIENT_BUFFER", L"The data area passed to a system call is too small.", L"buffer too small", L"", L"")
ZEL_ERROR(kInvalidName, 123, "ERROR_INVALID_NAME", L"The filename, directory name, or volume label syntax is incorrect.", L"invalid name", L"", L"")
ZEL_ERROR(kModNotFound, 126, "ERROR_MOD_NOT_FOUND", L"The specified module could not be found.", L"module not found", L"", L"")
ZEL_ERROR(kProcNotFound, 127, "ERROR_PROC_NOT_FOUND", L"The specified procedure could not be found.", L"procedure not found", L"", L"")
ZEL_ERROR(kDirNotEmpty, 145, "ERROR_DIR_NOT_EMPTY", L"The directory is not empty.", L"directory not empty", L"", L"")
ZEL_ERROR(kBadPathname, 161, "ERROR_BAD_PATHNAME", L"The specified path is invalid.", L"invalid path", L"empty key name in the path", L"Invalid key name.")
ZEL_ERROR(kBusy, 170, "ERROR_BUSY", L"The requested resource is in use.", L"busy", L"the registry database is locked", L"The registry database is locked by another program; try again later.")
ZEL_ERROR(kAlreadyExists, 183, "ERROR_ALREADY_EXISTS", L"Cannot create a file when that file already exists.", L"already exists", L"", L"")
ZEL_ERROR(kBadExeFormat, 193, "ERROR_BAD_EXE_FORMAT", L"%1 is not a valid Win32 application.", L"not a program", L"", L"")
ZEL_ERROR(kFilenameExcedRange, 206, "ERROR_FILENAME_EXCED_RANGE", L"The filename or extension is too long.", L"name too long", L"", L"")
ZEL_ERROR(kFileTooLarge, 223, "ERROR_FILE_TOO_LARGE", L"The file size exceeds the limit allowed and cannot be saved.", L"file too large", L"", L"")
ZEL_ERROR(kMoreData, 234, "ERROR_MORE_DATA", L"More data is available.", L"more data", L"", L"")
ZEL_ERROR(kNoMoreItems, 259, "ERROR_NO_MORE_ITEMS", L"No more data is available.", L"no more items", L"", L"")
ZEL_ERROR(kDirectory, 267, "ERROR_DIRECTORY", L"The directory name is invalid.", L"not a directory", L"", L"")
ZEL_ERROR(kRegistryCorrupt, 1015, "ERROR_REGISTRY_CORRUPT", L"The registry is corrupted.", L"registry corrupt", L"", L"")
ZEL_ERROR(kRegistryIoFailed, 1016, "ERROR_REGISTRY_IO_FAILED", L"An I/O operation initiated by the registry failed unrecoverably.", L"registry input/output failed", L"", L"The registry database could not be read or written.")
// We use ERROR_BADDB for an unusable registry.db.
ZEL_ERROR(kBadDatabase, 1017, "ERROR_BADDB", L"The configuration registry database is corrupt.", L"bad database", L"the registry database cannot be used", L"")
ZEL_ERROR(kKeyDeleted, 1018, "ERROR_KEY_DELETED", L"Illegal operation attempted on a registry key that has been marked for deletion.", L"key deleted", L"the key was deleted meanwhile", L"")
ZEL_ERROR(kNoUnicodeTranslation, 1113, "ERROR_NO_UNICODE_TRANSLATION", L"No mapping for the Unicode character exists in the target multi-byte code page.", L"no translation for a character", L"", L"")
ZEL_ERROR(kSessionCredentialConflict, 1219, "ERROR_SESSION_CREDENTIAL_CONFLICT", L"Multiple connections to a server or shared resource by the same user, using more than one user name, are not allowed. Disconnect all previous connections to the server or shared resource and try again.", L"connected under another user", L"", L"")
ZEL_ERROR(kNoNetwork, 1222, "ERROR_NO_NETWORK", L"The network is not present or not started.", L"no network", L"", L"")
ZEL_ERROR(kUserMappedFile, 1224, "ERROR_USER_MAPPED_FILE", L"The requested operation cannot be performed on a file with a user-mapped section open.", L"file is mapped", L"", L"")
ZEL_ERROR(kLogonFailure, 1326, "ERROR_LOGON_FAILURE", L"The user name or password is incorrect.", L"logon failure", L"", L"")
ZEL_ERROR(kCantResolveFilename, 1921, "ERROR_CANT_RESOLVE_FILENAME", L"The name of the file cannot be resolved by the system.", L"name cannot be resolved", L"", L"")
ZEL_ERROR(kNotConnected, 2250, "ERROR_NOT_CONNECTED", L"This network connection does not exist.", L"not connected", L"", L"")
// clang-format on
