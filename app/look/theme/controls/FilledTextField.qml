import QtQuick

TextFieldBase {
    filled: true
}
