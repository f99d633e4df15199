// The host program: hands its command line to the application library, which runs the
// application and gives the exit code.
extern "C" int orvane_app_run(int argc, char **argv);

int main(int argc, char **argv)
{
    return orvane_app_run(argc, argv);
}
