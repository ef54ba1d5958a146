#include "plugin/VantorraCoilvoxAudioProcessor.h"

#include "gui/VantorraCoilvoxAudioProcessorEditor.h"
#include "plugin/ParameterInfo.h"
#include "plugin/StateChunk.h"
#include "update/SettingsFolder.h"

namespace
{
const juce::Identifier guiStateKey (StateChunk::viewKey);

// The tree's type, never read from the tree: a restore on another thread swaps the tree's root, and
// with it the object that holds the type.
const juce::Identifier stateType (StateChunk::rootType);

/** The channel gains, in percent, that open the way to the hidden section: A between 60 and 70, B
    below 8 and C between 15 and 25, every bound excluded. */
namespace HiddenCombination
{
    constexpr float channelAAbove = 60.0f, channelABelow = 70.0f;
    constexpr float channelBBelow = 8.0f;
    constexpr float channelCAbove = 15.0f, channelCBelow = 25.0f;
} // namespace HiddenCombination

/** The last "PARAM" element (any letter case) with the ID, as the preset check reads it; every other
    child with the ID is removed. The framework would follow the first child with the ID whatever its
    name, so a crafted preset could pass the check with one node and switch the amplifier on with another. */
juce::ValueTree lastParameterNode (juce::ValueTree& restored, const juce::String& parameterId)
{
    juce::ValueTree last;

    for (int i = restored.getNumChildren(); --i >= 0;)
    {
        const auto child = restored.getChild (i);

        if (child.getProperty ("id").toString() != parameterId)
            continue;

        if (! last.isValid() && child.getType().toString().equalsIgnoreCase ("PARAM"))
            last = child;
        else
            restored.removeChild (i, nullptr);
    }

    return last;
}

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vantorra Coilvox";
    options.filenameSuffix = "settings";
    options.folderName = OV::settingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}
} // namespace

VantorraCoilvoxAudioProcessor::VantorraCoilvoxAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stateType, createParameterLayout())
    , presetModel (*this, OV::settingsFolder())
{
    settings.setStorageParameters (settingsOptions());

    for (const auto& info : parameterInfos())
        parameters.addParameterListener (parameterIdOf (info), this);

    addListener (this);
    setTreeTimerRunning (false);

    // A host may ask for the latency before it prepares: the one for 44.1 kHz and the current
    // oversampling until then. The engine stores what it is given and builds nothing before prepare.
    reportedLatency.store (engine.getLatencySamples());
    setLatencySamples (reportedLatency.load());
    pushParametersToEngine();
}

VantorraCoilvoxAudioProcessor::~VantorraCoilvoxAudioProcessor()
{
    // A host that destroys us off the message thread would otherwise race the parameter tree's timer,
    // which the message thread runs: it stays parked until the last member has gone.
    teardownPark.park();

    // Should the park have failed, the message thread may be delivering a notice right now: it ends
    // here, and no other starts, before anything it reaches goes.
    notifier.close();

    for (const auto& info : parameterInfos())
        parameters.removeParameterListener (parameterIdOf (info), this);

    removeListener (this);
    settings.saveIfNeeded();
}

//==============================================================================
void VantorraCoilvoxAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The engine holds every value already (each change reaches it as it happens) and builds its first
    // spring response for the tank and decay it was given last.
    engine.prepare (sampleRate,
                    maximumExpectedSamplesPerBlock,
                    getTotalNumInputChannels(),
                    getTotalNumOutputChannels());

    bypassLanes = juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels());
    bypassBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    bypassDelay.prepare (bypassLanes, maximumBypassDelay, bypassBlockSize);
    bypassDelay.reset();

    // Pushed again after prepare: what playback starts on, which the first block settles on instead
    // of ramping.
    pushParametersToEngine();
    reportLatency();
    bypassDelaySamples = juce::jlimit (0, maximumBypassDelay, reportedLatency.load());
    bypassDelay.setDelay ((float) bypassDelaySamples);
}

void VantorraCoilvoxAudioProcessor::reportLatency()
{
    // The switch may move again while the host is being told (the report runs the host's code): read
    // until the figure stands, so that the host and the bypass end on the engine's latency.
    const std::lock_guard lock (latencyReportLock);

    for (int latency = engine.getLatencySamples();;)
    {
        reportedLatency.store (latency);
        setLatencySamples (latency);

        if (const int now = engine.getLatencySamples(); now != latency)
            latency = now;
        else
            break;
    }
}

void VantorraCoilvoxAudioProcessor::handleNotices (uint32_t notices)
{
    if ((notices & latencyChanged) != 0)
        reportLatency();

    if ((notices & presetIdentityChanged) != 0)
        presetModel.sessionChanged();
}

void VantorraCoilvoxAudioProcessor::reset()
{
    // JUCE's VST3 wrapper calls this from setProcessing (false) without the lock that guards process(),
    // and a host may call that from its own thread while a block runs: so this only leaves a request,
    // which the next block carries out before it touches the engine.
    resetRequested.store (true);
}

bool VantorraCoilvoxAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void VantorraCoilvoxAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (resetRequested.exchange (false))
        engine.reset();

    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();

    for (int c = inputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    feedBypassDelay (buffer);

    engine.numInputChannels.store (inputs, std::memory_order_relaxed);
    engine.numOutputChannels.store (outputs, std::memory_order_relaxed);

    // An export or freewheel runs faster than the builder and loader threads: a tank or decay change
    // must sound from the block where it arrives, as it would in real time, and the same on every run.
    // So offline this thread allocates and waits for the loader: the real-time rule holds in real-time
    // mode only.
    if (isNonRealtime())
        engine.completePendingSpringWork();

    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            const auto bpm = position->getBpm();
            const auto ppq = position->getPpqPosition();

            if (bpm.hasValue() && ppq.hasValue())
            {
                engine.bpm.store (*bpm, std::memory_order_relaxed);
                engine.ppqPosition.store (*ppq, std::memory_order_relaxed);

                const bool playing = position->getIsPlaying();

                if (engine.isPlaying.load (std::memory_order_relaxed) && ! playing)
                    engine.tremoloRestartRequested.store (true, std::memory_order_relaxed);

                engine.isPlaying.store (playing, std::memory_order_relaxed);
            }
        }
    }

    // A host buffer wider than the buses: the engine sees only the layout's channels, so the rest
    // stay silent as they are for a stereo layout (a mono one would otherwise get a copy of the output).
    const int layoutChannels = juce::jmax (1, inputs, outputs);

    if (buffer.getNumChannels() > layoutChannels)
    {
        juce::AudioBuffer<float> layoutView (buffer.getArrayOfWritePointers(), layoutChannels, buffer.getNumSamples());
        engine.process (layoutView);
        return;
    }

    engine.process (buffer);
}

void VantorraCoilvoxAudioProcessor::feedBypassDelay (const juce::AudioBuffer<float>& buffer)
{
    if (bypassLanes == 0)
        return;

    const int lanes = juce::jmin (bypassLanes, buffer.getNumChannels());
    auto* const* channels = const_cast<float* const*> (buffer.getArrayOfReadPointers());

    // The line is sized for the announced block; a longer one goes in slices.
    for (int start = 0; start < buffer.getNumSamples(); start += bypassBlockSize)
    {
        const int n = juce::jmin (bypassBlockSize, buffer.getNumSamples() - start);
        const juce::AudioBuffer<float> slice (channels, lanes, start, n);
        bypassDelay.push (slice, n);
    }
}

void VantorraCoilvoxAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.setNotClear();

    // Before the first prepare there is no delay to align with: the input passes as it is.
    if (bypassLanes == 0)
        return;

    // The latency follows the oversampling choice, and the bypassed signal follows the latency.
    if (const int latency = juce::jlimit (0, maximumBypassDelay, reportedLatency.load()); latency != bypassDelaySamples)
    {
        bypassDelaySamples = latency;
        bypassDelay.setDelay ((float) latency);
    }

    // A lane exists per prepared channel; anything wider has no delay to keep it aligned.
    for (int c = bypassLanes; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    const int lanes = juce::jmin (bypassLanes, buffer.getNumChannels());

    for (int start = 0; start < buffer.getNumSamples(); start += bypassBlockSize)
    {
        const int n = juce::jmin (bypassBlockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), lanes, start, n);
        bypassDelay.process (slice, n);
    }
}

//==============================================================================
void VantorraCoilvoxAudioProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    const auto& setters = parameterSetters();
    const auto found = setters.find (parameterId);

    if (found == setters.end())
        return;

    found->second (engine, newValue);

    // The host hears of a new latency from the message thread: it re-aligns the track, which no host
    // allows from the audio thread. Always through the notifier, even on the message thread: the
    // framework calls us here inside the parameter's listener lock and the tree's adapter lock, and
    // JUCE's VST3 wrapper restarts the component at once, so a host waiting there for its audio thread
    // (which automates this parameter through the same locks) would never return. Every move is told,
    // not only one that differs from the last report: that one may be on its way still.
    if (parameterId == ParameterIds::oversampling)
        notifier.notify (latencyChanged);

    if (parameterId == ParameterIds::channelAGain || parameterId == ParameterIds::channelBGain
        || parameterId == ParameterIds::channelCGain)
        updateHiddenCombination();
}

void VantorraCoilvoxAudioProcessor::updateHiddenCombination()
{
    if (session.isHiddenSectionUnlocked())
        return;

    const float a = getParameterValue (ParameterIds::channelAGain);
    const float b = getParameterValue (ParameterIds::channelBGain);
    const float c = getParameterValue (ParameterIds::channelCGain);

    using namespace HiddenCombination;
    hiddenComboSet.store (a > channelAAbove && a < channelABelow && b < channelBBelow && c > channelCAbove
                          && c < channelCBelow);
}

void VantorraCoilvoxAudioProcessor::pushParametersToEngine()
{
    for (const auto& info : parameterInfos())
    {
        const char* id = parameterIdOf (info);
        parameterChanged (id, parameters.getRawParameterValue (id)->load());
    }
}

float VantorraCoilvoxAudioProcessor::getParameterValue (const char* parameterId) const
{
    if (auto* value = parameters.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

void VantorraCoilvoxAudioProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (session.markPresetChanged())
        notifier.notify (presetIdentityChanged);
}

void VantorraCoilvoxAudioProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*,
                                                                               int parameterIndex)
{
    if (parameterIndex == parameterIndexOf (ParameterIds::decay))
        engine.beginDecayGesture (getParameterValue (ParameterIds::decay));
}

void VantorraCoilvoxAudioProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (parameterIndex == parameterIndexOf (ParameterIds::decay))
        engine.endDecayGesture (getParameterValue (ParameterIds::decay));
}

//==============================================================================
void VantorraCoilvoxAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Parameters, view and preset from one moment: no restore or preset load runs meanwhile.
    const std::lock_guard lock (stateLock);

    // The live tree holds the parameters only; what the session adds is read from its one owner.
    auto state = parameters.copyState();
    state.setProperty (guiStateKey, storedViewNumber (session.getView()), nullptr);

    if (const auto identity = session.getPresetIdentity(); identity.named)
        state.appendChild (juce::ValueTree (StateChunk::presetInfoType)
                               .setProperty (StateChunk::presetFilePathKey, identity.path, nullptr)
                               .setProperty (StateChunk::presetChangedKey, identity.changed, nullptr),
                           nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

bool VantorraCoilvoxAudioProcessor::canRestore (const juce::MemoryBlock& chunk) const
{
    return StateChunk::hasRoot (chunk, stateType.toString());
}

// The amplifier is the hidden section's.
bool VantorraCoilvoxAudioProcessor::needsHiddenSection (const juce::MemoryBlock& chunk) const
{
    return StateChunk::switchesOn (chunk, ParameterIds::amp);
}

void VantorraCoilvoxAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Two restores at once end as one of them did, never with one's parameters and the other's view.
    const std::lock_guard lock (stateLock);
    const auto xml = StateChunk::parse (data, (size_t) juce::jmax (0, sizeInBytes));

    // A chunk that is not ours changes nothing at all: parameters, view and preset stay as they are.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    // Keep the tree's own type, so a differently cased root is stored back as "params".
    juce::ValueTree restored (stateType);
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    // The framework would reset a parameter without a node to its default, and would hand a value that
    // is not a number ("nan") on to the parameter and the engine: both keep their value.
    for (auto* parameter : getParameters())
    {
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        const auto current = getParameterValue (ranged->getParameterID().toRawUTF8());
        auto node = lastParameterNode (restored, ranged->getParameterID());

        if (! node.isValid())
            restored.appendChild (juce::ValueTree ("PARAM", {}, {})
                                      .setProperty ("id", ranged->getParameterID(), nullptr)
                                      .setProperty ("value", current, nullptr),
                                  nullptr);
        else if (node.hasProperty ("value"))
        {
            // Stored as a number, so the framework never reads the text itself.
            const auto stored = node.getProperty ("value");
            const auto number = StateChunk::numberOf (stored);

            if (std::isnan (number))
                node.setProperty ("value", current, nullptr);
            // A switch reads as the preset check reads it ("0.6" or "9" would be on as a number).
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                node.setProperty ("value", StateChunk::isOnValue (stored.toString()) ? 1.0f : 0.0f, nullptr);
            else
                node.setProperty ("value", number, nullptr);
        }
    }

    // The view and the preset belong to the session: taken out here, they never live in the tree.
    const auto storedView = restored.getProperty (guiStateKey);
    restored.removeProperty (guiStateKey, nullptr);

    const auto presetInfo = restored.getChildWithName (StateChunk::presetInfoType).createCopy();

    while (restored.getChildWithName (StateChunk::presetInfoType).isValid())
        restored.removeChild (restored.getChildWithName (StateChunk::presetInfoType), nullptr);

    // The restore's own parameter moves do not mark the restored preset changed. A chunk without a
    // preset keeps the current one, and its moves count as changes of it.
    if (presetInfo.isValid())
        session.disarmChangeMark();

    parameters.replaceState (restored);

    // The restored tank and decay sound from the next block, not after the loader's build and a
    // crossfade from what played before: hosts restore a project after they have prepared us.
    engine.buildSpringResponseNow();

    if (! storedView.isVoid())
        session.setView (viewFromStoredNumber (StateChunk::wholeNumberOf (storedView)));

    if (presetInfo.isValid())
    {
        session.setPresetIdentity (presetInfo.getProperty (StateChunk::presetFilePathKey, juce::String()).toString(),
                                   StateChunk::flagOf (presetInfo.getProperty (StateChunk::presetChangedKey, false)));
        notifier.notify (presetIdentityChanged);
    }
}

//==============================================================================
juce::AudioProcessorEditor* VantorraCoilvoxAudioProcessor::createEditor()
{
    // The editor starts from a tree that holds every value moved while it was closed.
    parameters.copyState();
    setTreeTimerRunning (true);
    return new VantorraCoilvoxAudioProcessorEditor (*this);
}

void VantorraCoilvoxAudioProcessor::setTreeTimerRunning (bool shouldRun) noexcept
{
    // The parameter tree copies parameter values into its state tree on a timer of its own (a private
    // base of the framework's class), at rest twice a second for every instance. Nothing reads those
    // values from the tree between saves but what an editor may attach to it, and copyState() makes
    // the same copy whenever the state is saved, so the timer runs only while an editor is open: an
    // instance without one never wakes up.
    auto& treeTimer = (juce::Timer&) parameters;

    if (! shouldRun)
        treeTimer.stopTimer();
    else if (! treeTimer.isTimerRunning())
        treeTimer.startTimerHz (10);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VantorraCoilvoxAudioProcessor(); }
