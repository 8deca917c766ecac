/* Stands in for the crash reporter: writes its arguments, one a line, into
   "reporter-args.txt" beside itself (the temporary name first, so the file
   appears whole). */
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    char path[4096], part[4200];
    const char* slash = strrchr(argv[0], '/');
    size_t n = slash ? (size_t)(slash - argv[0]) : 0;
    if (n >= sizeof path - 32)
        return 1;
    memcpy(path, argv[0], n);
    strcpy(path + n, "/reporter-args.txt");
    snprintf(part, sizeof part, "%s.part", path);
    FILE* f = fopen(part, "w");
    if (!f)
        return 1;
    fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        fprintf(f, "%s\n", argv[i]);
    fclose(f);
    return rename(part, path) == 0 ? 0 : 1;
}
