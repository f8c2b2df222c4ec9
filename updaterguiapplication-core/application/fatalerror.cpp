/*
 * Turns the exception being handled into text, and shows a given text in a modal error box. The
 * two functions share no state; a caller can pass the result of the first to the second, which
 * needs a running QApplication.
 */
#include "application/fatalerror.h"

#include "common/iorangeexception.h"
#include "rtl/exceptions.h"
#include "rtl/text_conversion.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>
#include <sstream>

// Call only while an exception is being handled: the bare throw below raises it again to sort it
// by type, and without one it ends the program through std::terminate.
QString currentExceptionText() {
    try {
        throw;
    } catch (const IORangeException& exception) {
        std::ostringstream text;
        exception.print(text);
        // The printed bytes are read in the local 8-bit encoding, unlike the UTF-8 of the other
        // branches.
        return QString::fromLocal8Bit(text.str().c_str());
    } catch (const oru::Exception& exception) {
        // The conversion fails only when memory runs out; the class name then stands for the text.
        try {
            oru::wstring_t description;
            exception.Describe(description);
            oru::string_t utf8;
            oru::AppendUtf8(utf8, description.data(), description.size());
            return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
        } catch (...) {
            return QString::fromUtf8(exception.what());
        }
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void showFatalError(QString text) {
    QMessageBox box;
    box.setWindowIcon(QIcon(QStringLiteral(":/Icons/UPD_Images/ico_update_48.png")));
    box.setWindowTitle(QStringLiteral("Tarvellon Replivo"));
    box.setText(QStringLiteral("Replivo system error occured"));
    box.setInformativeText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // Blocks in its own event loop until the user closes the box.
    box.exec();
}
