// The two save records exactly as the game declares them, compiled into an assembly named
// "Assembly-CSharp" so the serializer writes the same library name the game's files carry.
using System;

[Serializable]
public class LevelSaveInfoCls
{
    public int LevelNumber;
    public int GreenCount;
    public int LoseCount;
    public bool IsEnable;
    public int MostDropsRemainingWhenWinning;
    public DateTime LastWinDate;
    public string WorldName;
    public bool HintEnabled;
    public bool HiddenBlockFound;

    public LevelSaveInfoCls(int levelNumber, string worldName)
    {
        LevelNumber = levelNumber;
        WorldName = worldName;
    }
}

[Serializable]
public class AchievmentSaveCls
{
    public bool VeryFirstTimeLevelSelect = true;
    public bool VeryFirstTimeAchievmentPanel = true;
    public bool VeryFirstTimeGamePlayed = true;
    public bool VeryFirstTimeHiddenBlockFound = true;
    public float MusicVolume = 1f;
    public float SFXVolume = 1f;
    public int LastStoryActivatedPageNumber = 7;
    public bool ShowenRateWindow1;
    public bool ShowenRateWindow2;
    public int RemainingHints = 2;
    public bool ShowAds = true;
    public string OpenedWorldsNames = "1|";
    public int AchievmentTotalCount = 12;
    public int CompletedAchievmentsAcount;
    public bool SecretLevelSet1Opened;
    public bool SecretLevelSet2Opened;
    public bool SecretLevelSet3Opened;
    public bool FirstPerfectLevel;
    public bool Win1LevelAtFirstTry;
    public bool Died10TimeInOneLevel;
    public bool OneWorldAllPerfect;
    public bool Win50PerfectLevel;
    public bool Win10LevelsWith1ExtraDrop;
    public bool Win20LevelsInOneDay;
    public bool Clean20000BlocksInWinningGames;
    public bool Clean40000BlocksInWinningGames;
    public int CleanedBlocksCountInwinningGames;
    public bool SeventhyLevelsPerfect;
    public bool HiddenBlock15Found;
    public bool PerfectS2Puzzles;
}
