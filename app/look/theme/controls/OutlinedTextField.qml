import QtQuick

TextFieldBase {
    filled: false
}
