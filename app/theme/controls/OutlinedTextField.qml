TextFieldBase {
    filled: false
}
