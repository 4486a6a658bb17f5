// Links one library of the shell whole; building it is the check.

int main()
{
    return 0;
}
