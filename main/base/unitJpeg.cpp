/*
 * Decodes JPEG bytes held in memory with libjpeg, turning its fatal errors into a jump back into
 * DecodeJpeg, so a bad file gives a null picture and a message instead of ending the process.
 */
#include "unitJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// pub comes first so that the libjpeg error pointer, which points at pub, can be cast back to the
// whole struct in OnError.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

} // namespace

QImage DecodeJpeg(const QByteArray &bytes, QString *error) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    err.message[0] = '\0';
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    QImage image; // declared before the jump point so it is never left half-built
    // Reached a second time through OnError's longjmp: the decoder is released and the formatted
    // message handed back.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (error)
            *error = QString::fromLocal8Bit(err.message);
        return QImage();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image.convertToFormat(QImage::Format_RGB32);
}
