#pragma once
// Families of numbered pictures described by a file name pattern and a
// number range instead of a list of files, and a process-wide catalogue of
// two lists of them: the small pictures ("sl_...") and the full pictures
// that go with them.
#include <string>
#include <vector>

class VXItems {
public:
    VXItems(int first, int count, const std::string& pattern);
    VXItems(int first, int count, const std::string& pattern, const std::string& trueInfix,
            const std::string& falseInfix);
    VXItems(int first, int count, const std::string& pattern, const std::string& trueInfix,
            const std::string& falseInfix, int middleFirst, int middleLast);
    VXItems(const VXItems& other) = default;
    VXItems& operator=(const VXItems& other) = default;

    int getIndexFirst() const { return indexFirst; }
    int getIndexLast() const { return indexFirst + count - 1; }
    int getMiddleIndexFirst() const { return middleIndexFirst; }
    int getMiddleIndexLast() const { return middleIndexLast; }
    int getCount() const { return count; }
    const std::string& getPattern() const { return pattern; }

    // There is a second number range.
    bool isMiddleIndexable() const;

    // The pattern filled with (infix, number) when it begins with "%s"
    // (the infix for `flag`), else with (number). At most kMaxNameLength
    // characters; empty when the pattern doesn't take those arguments.
    std::string getFileName(int number, bool flag) const;
    // The same with two numbers.
    std::string getFileName(int first, int second, bool flag) const;

    static constexpr size_t kMaxNameLength = 99;

private:
    const std::string& infixFor(bool flag) const { return flag ? trueInfix : falseInfix; }

    int count = 0;
    int indexFirst = 0;
    int middleIndexFirst = -1;
    int middleIndexLast = -1;
    std::string pattern;
    std::string falseInfix;
    std::string trueInfix;
};

class VXResources {
public:
    // The instance, made and filled on the first call.
    static VXResources* shareResouces();
    // Destroys the instance, if any; the next shareResouces makes a new one.
    static void clearResources();

    virtual ~VXResources() = default;

    std::vector<VXItems> thumbnailItems;
    std::vector<VXItems> pictureItems;

protected:
    VXResources();
};
