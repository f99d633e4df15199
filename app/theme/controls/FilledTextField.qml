TextFieldBase {
    filled: true
}
