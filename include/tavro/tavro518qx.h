/* The 518QX camera library: every exported function, the records that travel with them, the
 * notification messages and the error codes. Usable from C and C++.
 *
 * Open a camera with Tavro_Initialize, pass the returned handle first to every other function and
 * give it back with Tavro_Release. Results are 32-bit integers: unless a function says otherwise
 * 1 means success and 0 failure, and the reason of a failure is kept in the camera's error history
 * (Tavro_GetLastError) and posted to the application window as TAVRO_MSG_ERROR.
 *
 * Threads. Any function may be called from any thread, also on the same handle at once: calls
 * that change a camera's state take turns on that camera, calls on different cameras do not wait
 * for each other. Tavro_Release may come from any thread: the handle is invalid from that moment
 * (later calls return as for an unknown handle), and the camera is destroyed when the last call
 * still in progress on it has returned. The library's own threads never call into the
 * application; they only post messages.
 * Inside a frame message the application may call any function, Tavro_Release of that camera
 * included; it should return soon, since unread frame announcements are replaced by newer ones
 * (TvGetDroppedMessageCount counts them).
 * The frame buffer given to Tavro_CallBackPreview or Tavro_Trigger is written by the library
 * until Tavro_StopPreview, Tavro_Close or Tavro_Release returns, and never after. The FRAMEINFO a
 * frame message points to stays unchanged at least until the camera's next frame is announced;
 * frame messages still unread when the camera stops are withdrawn from the queue. */
#ifndef TAVRO_TAVRO518QX_H
#define TAVRO_TAVRO518QX_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "tavro/platform.h"

/* Marks the exported functions. Applications see it as nothing special. */
#if defined(TAVRO_BUILDING_LIBRARY)
#define TAVRO_API __attribute__((visibility("default")))
#else
#define TAVRO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Window messages (WM_APP + 2, 3 and 4). */
/* Frame ready: wParam is the address of the camera's FRAMEINFO, lParam 0. Frame problem: wParam 0,
 * lParam one of ErrResource, ErrAcquisition, ErrStreamStopped. Sent to the frame window. */
#define TAVRO_MSG_FRAME 0x8002
/* An error code in lParam (wParam 0), sent to the window given to Tavro_Initialize. */
#define TAVRO_MSG_ERROR 0x8003
/* A recording has ended, however it ended (its time was up, the file was full, a write failed, or
 * Tavro_StopPreview, Tavro_Close or Tavro_Release stopped it), and its file is finished and
 * closed: wParam the number of frames in the file, lParam 0, or the code of the failure that
 * ended it (ErrResource, ErrFile; also recorded). Sent to the window given to Tavro_Initialize
 * (WM_APP + 4); with none, nothing is sent. */
#define TAVRO_MSG_RECORD_DONE 0x8004

/* Error codes; 0 means no error and 10 is not used. */
enum TavroErrorCode {
  ErrNotAvailable = 1, /* no device object, wrong acquisition mode, missing image, I/O failed */
  ErrDeviceUnavailable = 2, /* device not present, held by another application, not selectable */
  ErrThreadCreate = 3,      /* a worker thread or its event cannot be created */
  ErrWindowOrPreset = 4,    /* preview window or context not created, or no such capture preset */
  ErrResource = 5,          /* out of a resource, buffer or record too small, no image data */
  ErrDeviceAccess = 6,      /* register access refused, or the continuous transfer cannot start */
  ErrCaptureWindow = 7,     /* invalid capture window (position, size, sub-sampling) */
  ErrAcquisition = 8,       /* acquisition cannot start, or a frame cannot be read or copied */
  ErrParameter = 9,         /* argument out of range, or a required pointer or name missing */
  ErrNotSupported = 11,     /* not supported by this camera model */
  ErrFile = 12,             /* file not opened, or a wide file name not convertible */
  ErrStreamStopped = 13     /* the continuous transfer stopped or delivered no frame in time */
};

/* The record whose address comes with every frame-ready message. It lives in the camera and stays
 * unchanged at least until the next frame is announced: read it while handling the message. */
typedef struct FRAMEINFO {
  int32_t nSize;      /* always 32 */
  int32_t nWidth;     /* pixels */
  int32_t nHeight;    /* pixels */
  int32_t nBitCount;  /* 8, 16, 24, 32, 48 or 64, from the colour mode */
  int32_t nFrameRate; /* tenths of frames per second in preview; 0 in trigger mode */
  uint32_t dwReserved;
  void *pBuffer; /* the buffer given with the call that started acquisition, or NULL */
} FRAMEINFO;

/* Filled by Tavro_GetCameraInfo; set nSize to the size of the record (36) first. */
typedef struct CAMERAINFO {
  int32_t nSize;
  int32_t nSensorWidth;   /* 1600 */
  int32_t nSensorHeight;  /* 1200 */
  int32_t nMinGlobalGain; /* 0 */
  int32_t nMaxGlobalGain; /* 1023 */
  int32_t nReserved1;
  int32_t nReserved2;
  int32_t nMinExposure; /* smallest exposure register value, 2 */
  int32_t nMaxExposure; /* largest exposure register value, 1252 */
} CAMERAINFO;

#ifdef __cplusplus
static_assert(sizeof(FRAMEINFO) == 32, "FRAMEINFO is 32 bytes");
static_assert(sizeof(CAMERAINFO) == 36, "CAMERAINFO is 36 bytes");
#else
_Static_assert(sizeof(FRAMEINFO) == 32, "FRAMEINFO is 32 bytes");
_Static_assert(sizeof(CAMERAINFO) == 36, "CAMERAINFO is 36 bytes");
#endif

/* ---- Library, handles, errors ---- */
/* A new camera handle; 0 only when the camera object cannot be allocated. The window receives
 * error messages and may be NULL. The handle stays valid (and must be released) even when the
 * camera could not be initialised. */
TAVRO_API uint32_t Tavro_Initialize(HWND appWindow);
/* 1 when the handle was valid and is now released, else 0. */
TAVRO_API int32_t Tavro_Release(uint32_t handle);
/* Always 27657503 (0x01A6051F). */
TAVRO_API int32_t Tavro_GetDllVersion(void);
/* The newest recorded error code, removed from the history; 0 when none is left. */
TAVRO_API int32_t Tavro_GetLastError(uint32_t handle);
/* Always 0; the pointer is not used. */
TAVRO_API int32_t Tavro_GetStatus(uint32_t handle, void *unused);

/* ---- Acquisition ---- */
TAVRO_API int32_t Tavro_Preview(uint32_t handle);
/* Frames go to buffer (when not NULL) and each is announced to frameWindow with TAVRO_MSG_FRAME.
 * topDown not 0: rows in memory order (top of the picture first); 0: last row first. */
TAVRO_API int32_t Tavro_CallBackPreview(uint32_t handle, HWND frameWindow, uint8_t *buffer,
                                        int32_t bufferSize, int32_t topDown);
TAVRO_API int32_t Tavro_Capture(uint32_t handle);
TAVRO_API int32_t Tavro_SnapShot(uint32_t handle, uint8_t *buffer, int32_t bufferSize,
                                 int32_t topDown);
TAVRO_API int32_t Tavro_Trigger(uint32_t handle, HWND frameWindow, uint8_t *buffer,
                                int32_t bufferSize, int32_t topDown);
TAVRO_API int32_t Tavro_StartPreview(uint32_t handle);
TAVRO_API int32_t Tavro_StopPreview(uint32_t handle);
TAVRO_API int32_t Tavro_Close(uint32_t handle);
TAVRO_API int32_t Tavro_GetImage(uint32_t handle, uint8_t *buffer, int32_t bufferSize,
                                 int32_t topDown);
/* Poll interval of the preview in milliseconds; negative values are refused. */
TAVRO_API int32_t Tavro_SetWaitTime(uint32_t handle, int32_t milliseconds);
/* The stored poll interval; -1 for an invalid handle. */
TAVRO_API int32_t Tavro_GetWaitTime(uint32_t handle);

/* ---- Preview window ---- */
/* parent NULL and four zeros: no preview window. */
TAVRO_API int32_t Tavro_SetPreviewWindow(uint32_t handle, HWND parent, int32_t left, int32_t top,
                                         int32_t width, int32_t height);

/* ---- Devices and capture window ---- */
/* The number of attached cameras; entries receives their names in order. Give it 32 entries, one
 * per device number: it writes max(count, 10) of them. */
TAVRO_API int32_t Tavro_EnumDevice(uint32_t handle, char (*entries)[256]);
TAVRO_API int32_t Tavro_EnumDeviceW(uint32_t handle, char16_t (*entries)[256]);
TAVRO_API int32_t Tavro_SetDeviceNumber(uint32_t handle, int32_t device);
/* length counts characters including the terminator. */
TAVRO_API int32_t Tavro_GetDeviceName(uint32_t handle, int32_t device, char *buffer,
                                      int32_t length);
TAVRO_API int32_t Tavro_GetDeviceNameW(uint32_t handle, int32_t device, char16_t *buffer,
                                       int32_t length);
TAVRO_API int32_t Tavro_GetCameraInfo(uint32_t handle, CAMERAINFO *info);
/* Selects a stored capture-window preset of that effective size. */
TAVRO_API int32_t Tavro_SetCaptureWindow(uint32_t handle, int32_t width, int32_t height);
TAVRO_API int32_t Tavro_SetCaptureWindowEx(uint32_t handle, int32_t totalH, int32_t startH,
                                           int32_t width, int32_t totalV, int32_t startV,
                                           int32_t height);
/* Any pointer may be NULL; always 1. */
TAVRO_API int32_t Tavro_GetCaptureWindowEx(uint32_t handle, int32_t *totalH, int32_t *startH,
                                           int32_t *width, int32_t *totalV, int32_t *startV,
                                           int32_t *height);
/* The effective capture width and height. */
TAVRO_API int32_t Tavro_Width(uint32_t handle);
TAVRO_API int32_t Tavro_Height(uint32_t handle);
TAVRO_API int32_t Tavro_SetRealExposureTime(uint32_t handle, int32_t microseconds);
/* Microseconds; *ok (may be NULL) tells success. */
TAVRO_API int32_t Tavro_GetRealExposureTime(uint32_t handle, int32_t *ok);

/* ---- Camera settings ---- */
/* 8, 16, 24, 32, 48 or 64 bits per pixel. */
TAVRO_API int32_t Tavro_SetColorMode(uint32_t handle, int32_t bitsPerPixel);
/* 8, 10, 24, 32, 42 or 58 (significant bits); -1 for an invalid handle. */
TAVRO_API int32_t Tavro_GetColorMode(uint32_t handle);
/* Only 0 is accepted. */
TAVRO_API int32_t Tavro_SetSubSample(uint32_t handle, int32_t code);
/* The stored sub-sampling code; -1 for an invalid handle. */
TAVRO_API int32_t Tavro_GetSubSample(uint32_t handle);
TAVRO_API int32_t Tavro_SetMirrorH(uint32_t handle, int32_t flag);
TAVRO_API int32_t Tavro_SetMirrorV(uint32_t handle, int32_t flag);
TAVRO_API int32_t Tavro_GetMirrorH(uint32_t handle);
TAVRO_API int32_t Tavro_GetMirrorV(uint32_t handle);
/* Automatic exposure: 0 off, 1 exposure, 2 gain. */
TAVRO_API int32_t Tavro_SetAutoIris(uint32_t handle, uint32_t mode);
/* The stored mode; writes 1 through flag (may be NULL). */
TAVRO_API int32_t Tavro_GetAutoIris(uint32_t handle, int32_t *flag);

/* ---- Sensor registers, serial ROM, I/O port ---- */
/* Only the low 8 bits of the address are used; *ok (may be NULL) tells success. */
TAVRO_API int32_t Tavro_ReadRegister(uint32_t handle, int32_t address, int32_t *ok);
TAVRO_API int32_t Tavro_ReadRegisterEx(uint32_t handle, int32_t address, int32_t *ok);
/* Low 8 bits of the address and low 16 bits of the value. */
TAVRO_API int32_t Tavro_WriteRegister(uint32_t handle, int32_t address, int32_t value);
/* Low 8 bits of the address; the value is passed on whole. */
TAVRO_API int32_t Tavro_WriteRegisterEx(uint32_t handle, int32_t address, int32_t value);
/* One byte of the camera's serial ROM (0 to 255); *ok (may be NULL) tells success. */
TAVRO_API int32_t Tavro_ReadSromID(uint32_t handle, int32_t address, int32_t *ok);
TAVRO_API int32_t Tavro_WriteSromID(uint32_t handle, int32_t address, int32_t value);
/* Reads the camera's digital I/O port into *value; the last two arguments are not used. */
TAVRO_API int32_t Tavro_GetIOPort(uint32_t handle, uint8_t *value, int32_t unused1,
                                  int32_t unused2);
TAVRO_API int32_t Tavro_SetIOPort(uint32_t handle, int32_t value);

/* ---- Filter values (identifiers 1 to 28) ---- */
TAVRO_API int32_t Tavro_GetFilterValue(uint32_t handle, int32_t id, int32_t *ok);
TAVRO_API int32_t Tavro_SetFilterValue(uint32_t handle, int32_t id, int32_t value);

/* Fixed-identifier forms of Tavro_GetFilterValue / Tavro_SetFilterValue, identifier in the comment.
 */
TAVRO_API int32_t Tavro_GetBrightness(uint32_t handle, int32_t *ok); /* 1 */
TAVRO_API int32_t Tavro_SetBrightness(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetContrast(uint32_t handle, int32_t *ok); /* 2 */
TAVRO_API int32_t Tavro_SetContrast(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetHue(uint32_t handle, int32_t *ok); /* 3 */
TAVRO_API int32_t Tavro_SetHue(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetSaturation(uint32_t handle, int32_t *ok); /* 4 */
TAVRO_API int32_t Tavro_SetSaturation(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetSharpness(uint32_t handle, int32_t *ok); /* 5 */
TAVRO_API int32_t Tavro_SetSharpness(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetBayerGainRGB(uint32_t handle, int32_t *ok); /* 6 */
TAVRO_API int32_t Tavro_SetBayerGainRGB(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetBayerGainRed(uint32_t handle, int32_t *ok); /* 7 */
TAVRO_API int32_t Tavro_SetBayerGainRed(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetBayerGainGreen(uint32_t handle, int32_t *ok); /* 8 */
TAVRO_API int32_t Tavro_SetBayerGainGreen(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetBayerGainBlue(uint32_t handle, int32_t *ok); /* 9 */
TAVRO_API int32_t Tavro_SetBayerGainBlue(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetBayerGainAuto(uint32_t handle, int32_t *ok); /* 10 */
TAVRO_API int32_t Tavro_SetBayerGainAuto(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGamma(uint32_t handle, int32_t *ok); /* 11 */
TAVRO_API int32_t Tavro_SetGamma(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetBayerMode(uint32_t handle, int32_t *ok); /* 12 */
TAVRO_API int32_t Tavro_SetBayerMode(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGlobalGain(uint32_t handle, int32_t *ok); /* 13 */
TAVRO_API int32_t Tavro_SetGlobalGain(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetColorGainRed(uint32_t handle, int32_t *ok); /* 14 */
TAVRO_API int32_t Tavro_SetColorGainRed(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetColorGainGreen1(uint32_t handle, int32_t *ok); /* 15 */
TAVRO_API int32_t Tavro_SetColorGainGreen1(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetColorGainGreen2(uint32_t handle, int32_t *ok); /* 16 */
TAVRO_API int32_t Tavro_SetColorGainGreen2(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetColorGainBlue(uint32_t handle, int32_t *ok); /* 17 */
TAVRO_API int32_t Tavro_SetColorGainBlue(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetExposureTime(uint32_t handle, int32_t *ok); /* 18 */
TAVRO_API int32_t Tavro_SetExposureTime(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayMode(uint32_t handle, int32_t *ok); /* 19 */
TAVRO_API int32_t Tavro_SetGrayMode(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayGainR(uint32_t handle, int32_t *ok); /* 20 */
TAVRO_API int32_t Tavro_SetGrayGainR(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayGainG1(uint32_t handle, int32_t *ok); /* 21 */
TAVRO_API int32_t Tavro_SetGrayGainG1(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayGainG2(uint32_t handle, int32_t *ok); /* 22 */
TAVRO_API int32_t Tavro_SetGrayGainG2(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayGainB(uint32_t handle, int32_t *ok); /* 23 */
TAVRO_API int32_t Tavro_SetGrayGainB(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayOffsetR(uint32_t handle, int32_t *ok); /* 24 */
TAVRO_API int32_t Tavro_SetGrayOffsetR(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayOffsetG1(uint32_t handle, int32_t *ok); /* 25 */
TAVRO_API int32_t Tavro_SetGrayOffsetG1(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayOffsetG2(uint32_t handle, int32_t *ok); /* 26 */
TAVRO_API int32_t Tavro_SetGrayOffsetG2(uint32_t handle, int32_t value);
TAVRO_API int32_t Tavro_GetGrayOffsetB(uint32_t handle, int32_t *ok); /* 27 */
TAVRO_API int32_t Tavro_SetGrayOffsetB(uint32_t handle, int32_t value);

/* ---- Still images, recording, configuration files ---- */
/* format: 0 BMP, 1 raw, 2/3/4 JPEG quality 100/70/20, 5 PNG, 6 TIFF. */
TAVRO_API int32_t Tavro_SaveImage(uint32_t handle, const char *fileName, int32_t format);
TAVRO_API int32_t Tavro_SaveImageW(uint32_t handle, const char16_t *fileName, int32_t format);
/* Records an uncompressed AVI for milliseconds; showWindow not 0 opens the preview window. Returns
 * at once; the end is announced with TAVRO_MSG_RECORD_DONE. The file's header is kept up to date
 * while recording (at least once a second), so a process that dies leaves a readable file. */
TAVRO_API int32_t Tavro_Record(uint32_t handle, const char *fileName, int32_t milliseconds,
                               int32_t showWindow);
TAVRO_API int32_t Tavro_RecordW(uint32_t handle, const char16_t *fileName, int32_t milliseconds,
                                int32_t showWindow);
TAVRO_API int32_t Tavro_LoadConfigFileA(uint32_t handle, const char *fileName);
TAVRO_API int32_t Tavro_LoadConfigFileW(uint32_t handle, const char16_t *fileName);

/* ---- Dialogs (modal; 1 when the dialog has run) ---- */
TAVRO_API int32_t Tavro_SetCameraDlg(uint32_t handle, HWND parent);
TAVRO_API int32_t Tavro_SetAnalogDlg(uint32_t handle, HWND parent);
TAVRO_API int32_t Tavro_SetImageDlg(uint32_t handle, HWND parent);

/* ---- Not supported by this model ---- */
/* These always return 0. Tavro_GetVideoFormat and Tavro_GetSamplingRate write 0 through value. */
TAVRO_API int32_t Tavro_GetVideoFormat(uint32_t handle, int32_t *value);
TAVRO_API int32_t Tavro_GetSamplingRate(uint32_t handle, int32_t *value);
/* These post ErrNotSupported without recording it; any further arguments are ignored. */
TAVRO_API int32_t Tavro_Fpga_ReadRegister(uint32_t handle, ...);
TAVRO_API int32_t Tavro_Fpga_WriteRegister(uint32_t handle, ...);
TAVRO_API int32_t Tavro_Fps(uint32_t handle, ...);
TAVRO_API int32_t Tavro_GetHalfClock(uint32_t handle, ...);
TAVRO_API int32_t Tavro_SetHalfClock(uint32_t handle, ...);
TAVRO_API int32_t Tavro_SetCrossbar(uint32_t handle, ...);
TAVRO_API int32_t Tavro_SetSamplingRate(uint32_t handle, ...);
/* Record ErrNotSupported and return -1. */
TAVRO_API int32_t Tavro_GetConfigFilter(uint32_t handle);
TAVRO_API int32_t Tavro_SetConfigFilter(uint32_t handle);

#ifdef __cplusplus
}
#endif

#endif /* TAVRO_TAVRO518QX_H */
