// The script engine builds and links: a main function evaluated on a JSON object gives its result back.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <quickjs.h>

TEST(QuickJs, MainFunctionTransformsAJsonObject)
{
    JSRuntime *rt = JS_NewRuntime();
    JSContext *ctx = JS_NewContext(rt);
    const std::string script = "function main(config) { config.rules.push('MATCH,DIRECT'); config.port += 1; return config; }";
    JSValue evaluated = JS_Eval(ctx, script.c_str(), script.size(), "<script>", JS_EVAL_TYPE_GLOBAL);
    ASSERT_FALSE(JS_IsException(evaluated));
    // JS_Eval hands back a value the caller owns, even for a script run only to define main, so it
    // needs its own release.
    JS_FreeValue(ctx, evaluated);

    const std::string input = R"({"port":7890,"rules":[]})";
    JSValue config = JS_ParseJSON(ctx, input.c_str(), input.size(), "<input>");
    JSValue global = JS_GetGlobalObject(ctx);
    JSValue mainFn = JS_GetPropertyStr(ctx, global, "main");
    // JS_Call only borrows the function, the this value and the arguments, so config stays ours.
    // main returns the object it was given, so result is a second reference to it and both must be
    // freed.
    JSValue result = JS_Call(ctx, mainFn, global, 1, &config);
    ASSERT_FALSE(JS_IsException(result));
    JSValue text = JS_JSONStringify(ctx, result, JS_UNDEFINED, JS_UNDEFINED);
    const char *cText = JS_ToCString(ctx, text);
    const auto output = nlohmann::json::parse(cText);
    JS_FreeCString(ctx, cText);
    // Values go before the context and the context before the runtime, because each is allocated
    // from the next. The parsed output is independent of the engine and can be checked afterwards.
    for (JSValue v : {text, result, mainFn, global, config})
        JS_FreeValue(ctx, v);
    JS_FreeContext(ctx);
    JS_FreeRuntime(rt);

    EXPECT_EQ(output["port"], 7891);
    EXPECT_EQ(output["rules"], nlohmann::json::array({"MATCH,DIRECT"}));
}
